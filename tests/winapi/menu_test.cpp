// Menus: building, lookups by position and by command, removal, states.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string text_of(HMENU menu, UINT item, UINT flags) {
  WCHAR buf[64] = {};
  GetMenuStringW(menu, item, buf, 64, flags);
  return buf;
}

// A menu bar: "File" (popup: Open 101, separator, Save 102), Tools 201.
class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(file_, MF_STRING, 101, u"Open"));
    ASSERT_TRUE(AppendMenuW(file_, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(file_, MF_STRING | MF_GRAYED, 102, u"Save"));
    ASSERT_TRUE(AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), u"File"));
    ASSERT_TRUE(AppendMenuW(bar_, MF_STRING, 201, u"Tools"));
  }
  void TearDown() override { DestroyMenu(bar_); }

  HMENU bar_ = nullptr;
  HMENU file_ = nullptr;
};

TEST_F(MenuTest, CountsIdsAndSubmenus) {
  EXPECT_EQ(2, GetMenuItemCount(bar_));
  EXPECT_EQ(3, GetMenuItemCount(file_));
  EXPECT_EQ(file_, GetSubMenu(bar_, 0));
  EXPECT_EQ(nullptr, GetSubMenu(bar_, 1));
  struct {
    HMENU menu;
    int pos;
    UINT id;
  } cases[] = {
      {bar_, 0, static_cast<UINT>(-1)},  // a popup item has no id
      {bar_, 1, 201},
      {file_, 0, 101},
      {file_, 1, 0},  // the separator
      {file_, 2, 102},
      {file_, 3, static_cast<UINT>(-1)},
      {file_, -1, static_cast<UINT>(-1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.id, GetMenuItemID(c.menu, c.pos)) << c.pos;
}

TEST_F(MenuTest, InsertByCommandFindsTheItemInASubmenu) {
  // 102 lives in the File submenu: the new item goes there, before it.
  ASSERT_TRUE(InsertMenuW(bar_, 102, MF_BYCOMMAND | MF_STRING, 150, u"Save as"));
  EXPECT_EQ(2, GetMenuItemCount(bar_));
  ASSERT_EQ(4, GetMenuItemCount(file_));
  EXPECT_EQ(150u, GetMenuItemID(file_, 2));
  EXPECT_EQ(102u, GetMenuItemID(file_, 3));
  EXPECT_EQ(u"Save as", text_of(bar_, 150, MF_BYCOMMAND));
  // By position; past the end appends.
  ASSERT_TRUE(InsertMenuW(bar_, 0, MF_BYPOSITION | MF_STRING, 300, u"First"));
  ASSERT_TRUE(InsertMenuW(bar_, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 301, u"Last"));
  EXPECT_EQ(300u, GetMenuItemID(bar_, 0));
  EXPECT_EQ(301u, GetMenuItemID(bar_, 3));
  // A command nowhere in the menu.
  SetLastError(0);
  EXPECT_FALSE(InsertMenuW(bar_, 999, MF_BYCOMMAND | MF_STRING, 1, u"x"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND), GetLastError());
}

TEST_F(MenuTest, RemoveByCommandAndByPosition) {
  ASSERT_TRUE(RemoveMenu(bar_, 101, MF_BYCOMMAND));  // found in the submenu
  EXPECT_EQ(2, GetMenuItemCount(file_));
  EXPECT_EQ(0u, GetMenuItemID(file_, 0));
  EXPECT_FALSE(RemoveMenu(bar_, 101, MF_BYCOMMAND));
  EXPECT_FALSE(RemoveMenu(bar_, 5, MF_BYPOSITION));
  // Removing the popup item keeps its submenu alive.
  ASSERT_TRUE(RemoveMenu(bar_, 0, MF_BYPOSITION));
  EXPECT_EQ(1, GetMenuItemCount(bar_));
  EXPECT_EQ(2, GetMenuItemCount(file_));
  EXPECT_TRUE(DestroyMenu(file_));
}

TEST_F(MenuTest, Strings) {
  EXPECT_EQ(u"File", text_of(bar_, 0, MF_BYPOSITION));
  EXPECT_EQ(u"Tools", text_of(bar_, 201, MF_BYCOMMAND));
  EXPECT_EQ(u"Save", text_of(bar_, 102, MF_BYCOMMAND));
  // Without a buffer, or with a zero size, the length.
  EXPECT_EQ(5, GetMenuStringW(bar_, 201, nullptr, 0, MF_BYCOMMAND));
  WCHAR buf[8] = {u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?'};
  EXPECT_EQ(5, GetMenuStringW(bar_, 201, buf, 0, MF_BYCOMMAND));
  EXPECT_EQ(u'?', buf[0]);
  // Cut to fit, terminated.
  EXPECT_EQ(2, GetMenuStringW(bar_, 201, buf, 3, MF_BYCOMMAND));
  EXPECT_EQ(u"To", std::u16string(buf));
  EXPECT_EQ(0, GetMenuStringW(file_, 1, buf, 8, MF_BYPOSITION));  // separator
  EXPECT_EQ(0, GetMenuStringW(bar_, 999, buf, 8, MF_BYCOMMAND));
}

TEST_F(MenuTest, States) {
  EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(bar_, 102, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(file_, 1, MF_BYPOSITION));
  EXPECT_EQ(0u, GetMenuState(bar_, 201, MF_BYCOMMAND));
  // A popup: its item count in the high byte.
  EXPECT_EQ((3u << 8) | MF_POPUP, GetMenuState(bar_, 0, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(bar_, 999, MF_BYCOMMAND));
}

TEST_F(MenuTest, DestroyIsRecursiveAndHandlesAreChecked) {
  HMENU bar = bar_;
  bar_ = nullptr;
  EXPECT_TRUE(DestroyMenu(bar));
  SetLastError(0);
  EXPECT_EQ(-1, GetMenuItemCount(file_));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
  EXPECT_FALSE(DestroyMenu(bar));
  EXPECT_FALSE(AppendMenuW(bar, MF_STRING, 1, u"x"));
  // A popup item needs a live submenu.
  HMENU menu = CreatePopupMenu();
  EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), u"gone"));
  EXPECT_EQ(0, GetMenuItemCount(menu));
  DestroyMenu(menu);
}

}  // namespace
