// The single-game tagging commands: add the FIDE player tags of White, of
// Black or of both players of the current game, and tell the user in one
// message what was added.
//
// A side's player is found by the FIDE identifier the game holds, or else by
// its name (resolve_player). A name that begins with "anonymous" in any
// letter case counts as no name and is refused.
#pragma once

#include "host/gametable.h"
#include "playerlist/fidelist.h"
#include "tagging/player_struct.h"

// The White or Black command: finds the side's player, writes its tags as
// the settings allow and reports them ("Информация добавлена успешно"); a
// refusal or an identifier missing from the list is reported as a failure.
// A name not found, or a skipped search window, ends without a report.
void add_tags_for_side(player_side side);

// The both-players command: White, then Black of the same game, reported in
// one message whose text is White's part, CR LF, Black's part (each part
// empty when that side was skipped). The message is shown in every case.
void add_tags_both();

// The report of the write just made for a side: `info` as read from the game
// before the write (its name is the one reported), `entry` the player
// written. Reads the added flags; calls host service 52 with 0 when any is set.
wstr build_added_report(const tplay_info& info, const fideitem& entry);
