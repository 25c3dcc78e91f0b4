// The help link of the dialogs: help topics, web addresses through the shell, the callback of a link
// without an address, and the hover state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHost.h"
#include "platform/mfc/ui/ControlModels.h"
#include "platform/win/WinShell.h"
#include "plugin/HyperLink.h"

namespace {

// Each test creates a static control in m_parent and then binds a CHyperLink to it, the way a
// dialog does, because clicks are simulated by parent window and control id.
class HyperLinkTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    QvRegisterControlClasses();
    ASSERT_TRUE(m_parent.CreateEx(0, "Static", "dialog", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    // The tests compare the recorded help calls with an exact count, so a call left over from an
    // earlier test would make them fail.
    QvClearHelpCalls();
  }
  void TearDown() override {
    // An installed opener may hold references to locals of the test body, which have gone by now,
    // so no later click may reach it.
    QvSetShellOpener(nullptr);
    m_parent.DestroyWindow();
    PluginHost::TearDown();
  }
  // The control is created without SS_NOTIFY, which a static needs before it reports clicks to its
  // parent, so the link has to add that style when it is bound. The text serves as the link's
  // address unless the test sets another.
  HWND MakeStatic(const char* text, int id) {
    return CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 20, 30, 200, 16, m_parent.m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  CWnd m_parent;
};

// The callback is a plain function pointer and cannot capture anything, so it leaves its arguments
// in these globals.
HWND g_calledWith = nullptr;
ULONG_PTR g_calledData = 0;
void LinkCallback(HWND link, ULONG_PTR data) {
  g_calledWith = link;
  g_calledData = data;
}

TEST_F(HyperLinkTest, ATopicLinkOpensTheHelpAtItsTopicAndIsVisited) {
  MakeStatic("SecuritySettings.htm", 500);
  CHyperLink link;
  // FALSE is the direction of a dialog being initialised, the pass in which DDX_Control attaches
  // the object to its window.
  CDataExchange dx(&m_parent, FALSE);
  DDX_Control(&dx, 500, link);  // bound as a dialog binds it
  ASSERT_NE(link.m_hWnd, nullptr);
  EXPECT_STREQ(link.GetURL().GetString(), "SecuritySettings.htm");
  EXPECT_NE(link.GetStyle() & SS_NOTIFY, 0u);
  EXPECT_EQ(QvCursorResourceId(link.GetLinkCursor()), 32649u);  // the hand
  EXPECT_FALSE(link.GetVisited());
  // Colours are COLORREF values, 0x00bbggrr, so 0x800000 is a dark blue.
  EXPECT_EQ(link.CurrentTextColour(), 0x800000u);
  ASSERT_TRUE(QvUiClick(m_parent.m_hWnd, 500));
  auto calls = QvHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(calls[0].topic, "SecuritySettings.htm");
  EXPECT_TRUE(link.GetVisited());
}

TEST_F(HyperLinkTest, AWebLinkGoesToTheShellAndAFailureIsExplained) {
  MakeStatic("Our web site", 501);
  CHyperLink link;
  // With this switched off the address goes to the shell opener with the verb "open". The address
  // set next is used instead of the window text "Our web site".
  link.m_helpTopic = false;
  link.SetURL("https://www.zendrik.example/");
  ASSERT_TRUE(link.SubclassDlgItem(501, &m_parent));
  std::vector<std::string> opened;
  // The opener reads this by reference, so the same opener first fails and later succeeds.
  bool succeed = false;
  QvSetShellOpener([&](const std::string& verb, const std::string& target) {
    opened.push_back(verb + " " + target);
    return succeed;
  });
  ASSERT_TRUE(QvUiClick(m_parent.m_hWnd, 501));
  EXPECT_FALSE(link.GetVisited());
  auto boxes = Records("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
  succeed = true;
  ASSERT_TRUE(QvUiClick(m_parent.m_hWnd, 501));
  EXPECT_TRUE(link.GetVisited());
  EXPECT_EQ(opened, (std::vector<std::string>{"open https://www.zendrik.example/", "open https://www.zendrik.example/"}));
  EXPECT_TRUE(QvHelpCalls().empty());
  struct Case {
    INT_PTR code;
    const char* text;
  } cases[] = {{0, "The operating system is out\nof memory or resources."},
               {26, "A sharing violation occurred. "},
               {77, "Unknown Error (77) occurred."}};
  // A code without a text of its own, such as 77, ends up as a number in the message.
  for (const Case& c : cases)
    EXPECT_EQ(std::string(CHyperLink::ErrorText(c.code).GetString()), std::string("Unable to open hyperlink:\n\n") + c.text);
}

TEST_F(HyperLinkTest, ALinkWithoutAddressCallsItsCallback) {
  MakeStatic("", 502);
  CHyperLink link;
  link.m_callback = &LinkCallback;
  link.m_callbackData = 99;
  ASSERT_TRUE(link.SubclassDlgItem(502, &m_parent));
  g_calledWith = nullptr;
  ASSERT_TRUE(QvUiClick(m_parent.m_hWnd, 502));
  EXPECT_EQ(g_calledWith, link.m_hWnd);
  EXPECT_EQ(g_calledData, 99u);
  EXPECT_TRUE(QvHelpCalls().empty());
}

TEST_F(HyperLinkTest, HoveringUnderlinesUntilTheMouseLeaves) {
  MakeStatic("PathInfo.htm", 503);
  CHyperLink link;
  ASSERT_TRUE(link.SubclassDlgItem(503, &m_parent));
  // The first colour is the one shown at rest. 0xFFFFFFFF is no valid colour, and the hover colour
  // then falls back to the system's.
  link.SetColours(0x0000FF, 0x00FF00, 0xFFFFFFFF);
  EXPECT_EQ(link.GetHoverColour(), 0x00D77800u);  // the system highlight
  LOGFONTA lf{};
  link.CurrentFont()->GetLogFont(&lf);
  EXPECT_FALSE(lf.lfUnderline);
  RECT r{};
  link.GetWindowRect(&r);
  // The timer ticks below carry no mouse position, so the real cursor has to stand where the
  // message says it is.
  SetCursorPos(r.left + 2, r.top + 2);
  link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(link.IsHovering());
  EXPECT_EQ(link.CurrentTextColour(), 0x00D77800u);
  link.CurrentFont()->GetLogFont(&lf);
  EXPECT_TRUE(lf.lfUnderline);
  EXPECT_TRUE(QvFireTimer(link.m_hWnd, 100));  // still inside
  EXPECT_TRUE(link.IsHovering());
  SetCursorPos(r.right + 50, r.bottom + 50);
  EXPECT_TRUE(QvFireTimer(link.m_hWnd, 100));
  EXPECT_FALSE(link.IsHovering());
  // QvFireTimer returns false once the window no longer has that timer.
  EXPECT_FALSE(QvFireTimer(link.m_hWnd, 100));  // the timer is stopped
  link.CurrentFont()->GetLogFont(&lf);
  EXPECT_FALSE(lf.lfUnderline);
  EXPECT_EQ(link.CurrentTextColour(), 0x0000FFu);
  // This underlines the link at rest, with no mouse over it.
  link.SetUnderline(1);
  link.CurrentFont()->GetLogFont(&lf);
  EXPECT_TRUE(lf.lfUnderline);
}

}  // namespace
