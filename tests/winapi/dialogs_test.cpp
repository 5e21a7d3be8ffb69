// The file dialogs, answered by a handler as the user would; the cursor.
#include <windows.h>
#include <commdlg.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test an OPENFILENAMEW over fixed buffers, 32 characters for the full path and 16 for
// the title; nMaxFile and nMaxFileTitle match the array sizes.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = 32;
    ofn_.lpstrFileTitle = title_;
    ofn_.nMaxFileTitle = 16;
  }
  // The handler is global, so clearing it keeps one test's answers from reaching the next.
  void TearDown() override { winapi_set_file_dialog_handler(nullptr); }

  OPENFILENAMEW ofn_ = {};
  WCHAR file_[32] = {};
  WCHAR title_[16] = {};
};

TEST(MessageBox, AnsweredByTheHandlerOrElseWithTheDefaultButton) {
  // With no handler the default button answers: the first one of the set unless MB_DEFBUTTON2 or
  // MB_DEFBUTTON3 picks another.
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"text", u"caption", MB_OK));
  EXPECT_EQ(IDYES, MessageBoxW(nullptr, u"text", u"caption", MB_YESNO | MB_ICONWARNING));
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"text", u"caption", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, u"text", u"caption", MB_YESNOCANCEL | MB_DEFBUTTON3));
  std::u16string seen;
  winapi_set_message_box_handler(
      [&](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
        seen = caption + u"|" + text + u"|" + (type & MB_YESNO ? u"yes/no" : u"ok");
        return IDYES;
      });
  // The handler's answer wins over the default button, which here would be No.
  EXPECT_EQ(IDYES, MessageBoxW(nullptr, u"Заменить?", u"Список", MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(u"Список|Заменить?|yes/no", seen);
  // Cleared so that later message boxes answer with the default button again.
  winapi_set_message_box_handler(nullptr);
}

TEST_F(DialogTest, WithoutAHandlerEveryDialogIsCancelled) {
  // A cancel returns FALSE with extended error 0, which is how it is told apart from a failure.
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(0u, CommDlgExtendedError());
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(0u, CommDlgExtendedError());
}

TEST_F(DialogTest, TheHandlerAnswers) {
  bool saw_save = false;
  winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) {
    saw_save = save;
    // winapi_fill_file_name fills the caller's struct, and its result becomes the dialog's result.
    return winapi_fill_file_name(ofn, u"Z:\\data\\list.txt");
  });
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_TRUE(saw_save);
  EXPECT_EQ(u"Z:\\data\\list.txt", std::u16string(file_));
  // nFileOffset 8 is where "list.txt" starts after "Z:\data\"; nFileExtension 13 is just past the
  // dot, at "txt".
  EXPECT_EQ(8, ofn_.nFileOffset);
  EXPECT_EQ(13, ofn_.nFileExtension);
  EXPECT_EQ(u"list.txt", std::u16string(title_));
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  // saw_save is overwritten on each call, so false shows that the open dialog passes save as
  // false.
  EXPECT_FALSE(saw_save);
}

TEST_F(DialogTest, Failures) {
  winapi_set_file_dialog_handler([](bool, OPENFILENAMEW* ofn) {
    return winapi_fill_file_name(ofn, u"Z:\\a\\very\\long\\folder\\name\\players.txt");
  });
  // The path needs 38 characters plus the terminator, 39, but file_ holds 32, so the call fails.
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
  EXPECT_EQ(39, file_[0]);  // the size needed, with the terminator
  // The user cancels; the error is cleared.
  winapi_set_file_dialog_handler([](bool, OPENFILENAMEW*) { return FALSE; });
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(0u, CommDlgExtendedError());
  // A handler that throws cannot take the caller down.
  winapi_set_file_dialog_handler([](bool, OPENFILENAMEW*) -> BOOL { throw 1; });
  // The exception is caught inside the call, which fails with a nonzero extended error instead of
  // cancel's 0.
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_NE(0u, CommDlgExtendedError());
  // A wrong lStructSize is reported before the handler runs, since a handler that throws would
  // give a different error.
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());
}

TEST(Cursor, SetAndGetStayOnTheScreen) {
  POINT p;
  EXPECT_TRUE(SetCursorPos(120, 45));
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(120, p.x);
  EXPECT_EQ(45, p.y);
  // Positions off the screen are clamped: x to 0 and y into the screen, whose height the test does
  // not fix.
  EXPECT_TRUE(SetCursorPos(-5, 100000));
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(0, p.x);
  EXPECT_GT(p.y, 0);
  EXPECT_LT(p.y, 100000);
}

}  // namespace
