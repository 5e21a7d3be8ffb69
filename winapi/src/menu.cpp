// Menus: menu bars and popup menus, their items, and lookups by position or
// by command (a lookup by command also searches the submenus).
#include "internal.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace winapi;

namespace {

struct menu_item {
  UINT flags;     // MF_POPUP, MF_SEPARATOR and the state bits
  UINT_PTR id;    // the command id; for a popup item its submenu's handle
  HMENU submenu;  // null unless MF_POPUP
  std::u16string text;
};

struct menu {
  bool popup;
  std::vector<menu_item> items;
};

std::map<uintptr_t, menu> menus;

// Flags that describe the item's kind and state (not how it is addressed).
const UINT state_flags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

menu* find_menu(HMENU handle) {
  auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

struct item_ref {
  menu* owner = nullptr;
  size_t index = 0;
  menu_item* item() const { return &owner->items[index]; }
};

// Depth-first search for a command: a popup's submenu is searched before the
// popup item itself is compared.
bool find_command(menu* m, UINT id, item_ref* ref, int depth) {
  if (depth > 32) return false;  // a menu that contains itself
  for (size_t i = 0; i < m->items.size(); ++i) {
    menu_item& item = m->items[i];
    if (item.flags & MF_POPUP) {
      if (menu* sub = find_menu(item.submenu); sub && find_command(sub, id, ref, depth + 1))
        return true;
    }
    if (static_cast<UINT>(item.id) == id) {
      *ref = item_ref{m, i};
      return true;
    }
  }
  return false;
}

// The item an (item, MF_BYPOSITION / MF_BYCOMMAND) pair names.
bool locate(HMENU handle, UINT item, UINT flags, item_ref* ref) {
  menu* m = find_menu(handle);
  if (m == nullptr) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    *ref = item_ref{m, item};
    return true;
  }
  if (!find_command(m, item, ref, 0)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  return true;
}

// Builds an item from InsertMenuW's arguments; false if the submenu is bad.
bool make_item(UINT flags, UINT_PTR id, LPCWSTR text, menu_item* item) {
  item->flags = flags & (state_flags | MF_POPUP | MF_SEPARATOR);
  item->id = id;
  item->submenu = nullptr;
  if (flags & MF_POPUP) {
    item->submenu = reinterpret_cast<HMENU>(id);
    if (find_menu(item->submenu) == nullptr) return false;
  }
  if (flags & MF_SEPARATOR) {
    item->id = 0;
  } else if (text != nullptr) {
    item->text.assign(text, unit_length(text));
  }
  return true;
}

HMENU new_menu(bool popup) {
  uintptr_t handle = new_handle_value();
  menus[handle] = menu{popup, {}};
  return reinterpret_cast<HMENU>(handle);
}

}  // namespace

namespace winapi {

bool destroy_menu(HMENU handle) {
  auto it = menus.find(reinterpret_cast<uintptr_t>(handle));
  if (it == menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  // Destroying a menu destroys its submenus too.
  std::vector<menu_item> items = std::move(it->second.items);
  menus.erase(it);
  for (const menu_item& item : items)
    if (item.flags & MF_POPUP) destroy_menu(item.submenu);
  return true;
}

}  // namespace winapi

extern "C" {

WINAPI_EXPORT HMENU WINAPI CreateMenu() {
  return new_menu(false);
}

WINAPI_EXPORT HMENU WINAPI CreatePopupMenu() {
  return new_menu(true);
}

WINAPI_EXPORT BOOL WINAPI DestroyMenu(HMENU menu) {
  return destroy_menu(menu) ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_new_item,
                                      LPCWSTR new_item) {
  ::menu* m = find_menu(menu);
  if (m == nullptr) return FALSE;
  menu_item item;
  if (!make_item(flags, id_new_item, new_item, &item)) return FALSE;
  if (flags & MF_BYPOSITION) {
    // A position past the end (such as -1) appends.
    size_t at = std::min<size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
    return TRUE;
  }
  // By command: before the item with that id, in whichever menu holds it.
  item_ref ref;
  if (!find_command(m, position, &ref, 0)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  ref.owner->items.insert(ref.owner->items.begin() + static_cast<ptrdiff_t>(ref.index),
                          std::move(item));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id_new_item,
                                      LPCWSTR new_item) {
  return InsertMenuW(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION,
                     id_new_item, new_item);
}

WINAPI_EXPORT BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  item_ref ref;
  if (!locate(menu, position, flags, &ref)) return FALSE;
  // The submenu of a popup item stays alive; its owner destroys it.
  ref.owner->items.erase(ref.owner->items.begin() + static_cast<ptrdiff_t>(ref.index));
  return TRUE;
}

WINAPI_EXPORT int WINAPI GetMenuItemCount(HMENU menu) {
  ::menu* m = find_menu(menu);
  return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

WINAPI_EXPORT UINT WINAPI GetMenuItemID(HMENU menu, int pos) {
  ::menu* m = find_menu(menu);
  if (m == nullptr || pos < 0 || static_cast<size_t>(pos) >= m->items.size())
    return static_cast<UINT>(-1);
  const menu_item& item = m->items[static_cast<size_t>(pos)];
  return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

WINAPI_EXPORT int WINAPI GetMenuStringW(HMENU menu, UINT id_item, LPWSTR text, int max_count,
                                        UINT flags) {
  item_ref ref;
  if (!locate(menu, id_item, flags, &ref)) return 0;
  const std::u16string& s = ref.item()->text;
  // Without a buffer the result is the text's length.
  if (text == nullptr || max_count <= 0) return static_cast<int>(s.size());
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(max_count) - 1);
  std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(n), text);
  text[n] = 0;
  return static_cast<int>(n);
}

WINAPI_EXPORT HMENU WINAPI GetSubMenu(HMENU menu, int pos) {
  ::menu* m = find_menu(menu);
  if (m == nullptr || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(pos)].submenu;
}

WINAPI_EXPORT UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  item_ref ref;
  if (!locate(menu, id, flags, &ref)) return static_cast<UINT>(-1);
  const menu_item* item = ref.item();
  // A popup item carries its submenu's item count in the high byte.
  if (item->flags & MF_POPUP) {
    ::menu* sub = find_menu(item->submenu);
    UINT count = sub != nullptr ? static_cast<UINT>(sub->items.size()) : 0;
    return (count << 8) | (item->flags & 0xFF);
  }
  return item->flags;
}

}  // extern "C"
