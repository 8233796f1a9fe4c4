// The window manager with real windows on the test display: "windowinit"
// timing, mouse routing and capture, notifications, focus, timers, the
// modal loop, painting into the off-screen buffer and layered windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "SkinTestFiles.h"
#include "TestWindow.h"
#include "UiTestSupport.h"
#include "ui/ControlTimers.h"
#include "ui/TabLayoutUI.h"

using namespace ui;

namespace {

// A control that records the events it receives and how often it paints.
class RecordingControl : public CControlUI {
 public:
  // Each event's type, in the order received, pushed before the base class handles the event.
  std::vector<int> events;
  int paints = 0;
  UINT flags = 0;

  int count(int type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }
  void do_event(UiEvent& e) override {
    events.push_back(e.type);
    CControlUI::do_event(e);
  }
  // Counts every paint the manager asks for, even one the base class then declines.
  bool do_paint(HDC dc, const RECT& area, CControlUI* stop) override {
    ++paints;
    return CControlUI::do_paint(dc, area, stop);
  }
  // Tests set kFlagTabStop here to make a recorder a tab stop.
  UINT control_flags() const override { return flags; }
};

// Stands in for a label: its shortcut leads to the control after it.
class RecordingLabel : public RecordingControl {
 public:
  // Only the class name differs from RecordingControl. With it, the shortcut x in the shortcut
  // test focuses the control written before the label.
  const wchar_t* class_name() const override { return L"StandInLabel"; }
};

// Factory used through stand_ins.extra for the custom tags "Recorder" and "LabelRecorder"; any
// other name gives nullptr.
CControlUI* MakeRecorder(const std::wstring& name) {
  if (name == L"Recorder") return new RecordingControl();
  if (name == L"LabelRecorder") return new RecordingLabel();
  return nullptr;
}

// An unchecked cast, so the name must belong to a Recorder or LabelRecorder.
RecordingControl* Recorder(TestWindow& window, const wchar_t* name) {
  return static_cast<RecordingControl*>(window.manager.find_control(name));
}

// Packs client coordinates the way mouse messages carry them: x in the low word, y in the high
// word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// a covers y 0 to 50 and b covers y 50 to 100; the tests hit (10, 10) for a and (10, 60) for b.
constexpr const wchar_t* kTwoRecorders =
    LR"(<VerticalLayout><Recorder name="a" height="50" /><Recorder name="b" height="50" /></VerticalLayout>)";

TEST(WindowManagerTest, WindowInitComesOnceAfterTheFirstLayoutAndBeforeDrawing) {
  TestWindow window(kTwoRecorders);
  window.stand_ins.extra = MakeRecorder;
  RECT laid_out_at_init{};
  int paints_at_init = -1;
  window.on_notify = [&](TNotify& note) {
    if (note.type != kNotifyWindowInit) return;
    EXPECT_EQ(note.sender, window.manager.root());
    // b's top of 50 (below the 50-high a) shows that layout has already run when windowinit
    // arrives.
    laid_out_at_init = Recorder(window, L"b")->rect();
    paints_at_init = Recorder(window, L"b")->paints;
  };
  ASSERT_TRUE(window.open());
  window.pump();
  EXPECT_EQ(window.count(kNotifyWindowInit), 1);
  EXPECT_EQ(laid_out_at_init.top, 50) << "laid out before windowinit";
  EXPECT_EQ(paints_at_init, 0) << "nothing drawn before windowinit";
  EXPECT_GT(Recorder(window, L"b")->paints, 0);

  // Forcing a full repaint and a new layout must not raise windowinit again.
  window.manager.invalidate_all();
  window.manager.root()->need_update();
  window.pump();
  EXPECT_EQ(window.count(kNotifyWindowInit), 1) << "later paints raise nothing";

  // A new root gets its own windowinit; the old tree goes away later.
  CSkinBuilder builder;
  CControlUI* second = builder.build(L"<Window><Control name=\"fresh\" /></Window>", nullptr, &window.manager);
  ASSERT_NE(second, nullptr);
  // The old names leave the map at once, even though the old tree is freed later.
  window.manager.attach_root(second);
  EXPECT_EQ(window.manager.find_control(L"a"), nullptr);
  window.pump();
  EXPECT_EQ(window.count(kNotifyWindowInit), 2);
  EXPECT_EQ(window.notes.back().sender, second);
}

TEST(WindowManagerTest, ButtonUpOutsideGoesToTheCapturedControl) {
  TestWindow window(kTwoRecorders);
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  RecordingControl* a = Recorder(window, L"a");
  RecordingControl* b = Recorder(window, L"b");
  EXPECT_EQ(window.manager.find_control_at(POINT{10, 10}), a);
  EXPECT_EQ(window.manager.find_control_at(POINT{10, 60}), b);

  window.send_message(WM_MOUSEMOVE, 0, At(10, 10));
  EXPECT_EQ(a->count(kEventMouseEnter), 1);
  EXPECT_EQ(window.manager.hot_control(), a);
  window.send_message(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  EXPECT_EQ(a->count(kEventButtonDown), 1);
  EXPECT_EQ(window.manager.captured_control(), a);
  EXPECT_TRUE(window.manager.is_captured());
  // While the left button is held, a keeps every move: the first move plus this one makes 2. b
  // gets no enter.
  window.send_message(WM_MOUSEMOVE, MK_LBUTTON, At(10, 60));
  EXPECT_EQ(b->count(kEventMouseEnter), 0) << "the hot control stays while captured";
  EXPECT_EQ(a->count(kEventMouseMove), 2) << "moves go to the captured control";
  // The release happens over b but goes to a, and it ends the capture.
  window.send_message(WM_LBUTTONUP, 0, At(10, 60));
  EXPECT_EQ(a->count(kEventButtonUp), 1);
  EXPECT_EQ(b->count(kEventButtonUp), 0);
  EXPECT_EQ(window.manager.captured_control(), nullptr);
  EXPECT_FALSE(window.manager.is_captured());

  // Without capture, the next move makes b hot: a gets leave and b gets enter.
  window.send_message(WM_MOUSEMOVE, 0, At(10, 60));
  EXPECT_EQ(a->count(kEventMouseLeave), 1);
  EXPECT_EQ(b->count(kEventMouseEnter), 1);
}

TEST(WindowManagerTest, HiddenAndMouseLessControlsAreNotHit) {
  TestWindow window(
      LR"(<VerticalLayout name="page"><Recorder name="a" height="50" mouse="false" />
                          <Recorder name="hidden" height="50" visible="false" /><Recorder name="b" height="50" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  // With mouse="false", a's point falls through to the container under it.
  EXPECT_EQ(window.manager.find_control_at(POINT{10, 10}), window.manager.find_control(L"page"));
  // The hidden recorder takes no room, so b sits at 50 to 100 and is hit at y 60.
  EXPECT_EQ(window.manager.find_control_at(POINT{10, 60}), Recorder(window, L"b"));
  window.send_message(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 60));
  window.send_message(WM_LBUTTONUP, 0, At(10, 60));
  EXPECT_TRUE(Recorder(window, L"hidden")->events.empty());
}

TEST(WindowManagerTest, AsynchronousNotificationsOfOneTypeAndSenderCoalesce) {
  TestWindow window(kTwoRecorders);
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  window.notes.clear();
  CControlUI* a = window.manager.find_control(L"a");
  CControlUI* b = window.manager.find_control(L"b");
  // The last argument queues the note instead of sending it now.
  window.manager.send_notification(a, L"progress", 1, 2, true);
  window.manager.send_notification(a, L"progress", 3, 4, true);
  window.manager.send_notification(b, L"progress", 5, 6, true);
  TNotify repeated;
  repeated.type = L"again";
  repeated.sender = a;
  // Passed with these flags, the two identical notes are both kept instead of merging.
  window.manager.send_notification(repeated, true, true);
  window.manager.send_notification(repeated, true, true);
  EXPECT_TRUE(window.notes.empty()) << "nothing is delivered before the queue is drained";
  window.pump();
  ASSERT_EQ(window.notes.size(), 4u);
  EXPECT_EQ(window.notes[0].sender, a);
  // a's two progress notes became one. It keeps its first place in the queue but carries the later
  // parameters, 3 and 4.
  EXPECT_EQ(window.notes[0].wparam, 3u);
  EXPECT_EQ(window.notes[0].lparam, 4);
  EXPECT_EQ(window.notes[1].sender, b);
  // Four notes in all: a's progress, b's progress and both copies of "again".
  EXPECT_EQ(window.count(L"again"), 2) << "repeats allowed";
}

TEST(WindowManagerTest, QueuedNotificationsOfADestroyedControlAreDropped) {
  TestWindow window(kTwoRecorders);
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  window.notes.clear();
  CControlUI* a = window.manager.find_control(L"a");
  a->set_focus();
  window.manager.send_notification(a, L"late", 0, 0, true);
  auto* page = static_cast<IContainerUI*>(window.manager.root()->interface_of(L"IContainer"));
  ASSERT_TRUE(page->remove(a));
  // Removing the focused control clears the focus and its name entry before its queued note can be
  // delivered.
  EXPECT_EQ(window.manager.focused_control(), nullptr);
  EXPECT_EQ(window.manager.find_control(L"a"), nullptr);
  window.pump();
  EXPECT_EQ(window.count(L"late"), 0);
}

TEST(WindowManagerTest, ControlTimersStartOnceAndRestartAfterAKill) {
  TestWindow window(kTwoRecorders);
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  RecordingControl* a = Recorder(window, L"a");
  EXPECT_TRUE(window.manager.set_control_timer(a, 4098, 10));
  // A second set for a running id fails and leaves that timer as it is.
  EXPECT_FALSE(window.manager.set_control_timer(a, 4098, 10)) << "already running";
  ASSERT_TRUE(window.pump_until([&] { return window.count(kNotifyTimer) > 0; }));
  EXPECT_GT(a->count(kEventTimer), 0);
  EXPECT_EQ(window.notes.back().sender, a);
  // Timer notifications carry the control's own id in wparam.
  EXPECT_EQ(window.notes.back().wparam, 4098u);

  EXPECT_TRUE(window.manager.kill_control_timer(a, 4098));
  window.pump();
  window.notes.clear();
  EXPECT_TRUE(window.manager.set_control_timer(a, 4098, 10)) << "a killed timer restarts";
  ASSERT_TRUE(window.pump_until([&] { return window.count(kNotifyTimer) > 0; }));
  // Forgets every timer record of a, so the next set succeeds even with a new interval.
  window.manager.kill_control_timers(a);
  EXPECT_TRUE(window.manager.set_control_timer(a, 4098, 1000)) << "forgotten, so a new record";
}

TEST(WindowManagerTest, NativeTimerIdsStayBelow255AndNeverMeetTheLayeredTimer) {
  TestWindow window(kTwoRecorders);
  ASSERT_TRUE(window.open());
  CControlTimers timers(window.hwnd());
  // The controls are only used as owners; their addresses tell the timers apart.
  CControlUI controls[3];
  ASSERT_TRUE(timers.set(&controls[0], 1, 60000));  // stays running throughout
  // 600 set-and-kill rounds cycle through native ids well past 255, while controls[0]'s timer
  // stays live.
  for (int i = 0; i < 600; ++i) {
    ASSERT_TRUE(timers.set(&controls[1], static_cast<UINT>(i), 60000));
    timers.kill_all(&controls[1]);
  }
  ASSERT_TRUE(timers.set(&controls[2], 7, 60000));
  int live = 0;
  // Scans native ids 0 to 299: only the two timers still set may be found, and both below 255.
  for (UINT_PTR native = 0; native < 300; ++native) {
    CControlUI* owner = nullptr;
    UINT id = 0;
    if (!timers.find(native, owner, id)) continue;
    ++live;
    EXPECT_LT(native, 255u);
    EXPECT_TRUE((owner == &controls[0] && id == 1) || (owner == &controls[2] && id == 7));
  }
  EXPECT_EQ(live, 2) << "the long-lived timer keeps its own native id";
  CControlUI* owner = nullptr;
  UINT id = 0;
  // No control timer may take the native id of the layered window's own timer.
  EXPECT_FALSE(timers.find(kLayeredTimerId, owner, id));
}

// Closing hides first, as the program's windows do, so the window goes at once.
class ModalWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;

 protected:
  LRESULT handle_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    // Hiding first makes the window disappear at once; the base handler then does the closing.
    if (msg == WM_CLOSE) ::ShowWindow(hwnd(), SW_HIDE);
    return TestWindow::handle_message(msg, wparam, lparam);
  }
};

TEST(WindowManagerTest, ShowModalReturnsTheValueGivenToClose) {
  ModalWindow window(kTwoRecorders);
  ASSERT_TRUE(window.open(200, 200, false));
  // close before show_modal: the loop still starts, finds the stored value and returns it.
  window.close(7);
  EXPECT_EQ(window.show_modal(), 7);
  EXPECT_EQ(window.hwnd(), nullptr) << "the window is gone";

  // Closing from a notification while the loop runs.
  ModalWindow second(kTwoRecorders);
  second.on_notify = [&](TNotify& note) {
    // Closing from inside the windowinit notification while the modal loop runs.
    if (note.type == kNotifyWindowInit) second.close(42);
  };
  ASSERT_TRUE(second.open(200, 200, false));
  EXPECT_EQ(second.show_modal(), 42);
}

TEST(WindowManagerTest, AControlChangedAtRunTimeIsLaidOutAtTheNextPaint) {
  TestWindow window(
      LR"(<VerticalLayout><HorizontalLayout name="row" height="40"><Recorder name="a" width="10" />
                          <Recorder name="b" /></HorizontalLayout><Recorder name="below" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  CControlUI* a = window.manager.find_control(L"a");
  CControlUI* b = window.manager.find_control(L"b");
  EXPECT_EQ(b->rect().left, 10);
  // A run-time change only marks layout as needed; nothing moves until the next paint.
  a->set_fixed_width(50);
  EXPECT_TRUE(window.manager.is_update_needed());
  window.pump();
  EXPECT_EQ(a->rect().right, 50);
  EXPECT_EQ(b->rect().left, 50) << "the row laid out again";
  // below starts under the row, whose fixed height of 40 did not change.
  EXPECT_EQ(window.manager.find_control(L"below")->rect().top, 40);
}

TEST(WindowManagerTest, HoverShowsTheTooltipOfTheHotControl) {
  TestWindow window(
      LR"(<VerticalLayout><Recorder name="a" height="50" tooltip="first&lt;n&gt;second" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  // The XML turns &lt;n&gt; into <n>, and the control stores that as a CR LF line break.
  EXPECT_EQ(window.manager.find_control(L"a")->tooltip(), L"first\r\nsecond");
  window.send_message(WM_MOUSEMOVE, 0, At(10, 10));
  // The hover message goes to the hot control set by the move before it, and shows the tooltip
  // window.
  window.send_message(WM_MOUSEHOVER, 0, At(10, 10));
  EXPECT_EQ(Recorder(window, L"a")->count(kEventMouseHover), 1);
  HWND tip = FindWindowW(L"tooltips_class32", nullptr);
  ASSERT_NE(tip, nullptr);
  // The tooltip window found must belong to this window.
  EXPECT_EQ(GetWindow(tip, GW_OWNER), window.hwnd());
}

TEST(WindowManagerTest, ShortcutCharacterFocusesAndActivatesItsControl) {
  // The walk runs from the topmost control down (last child first), so
  // the control a label's shortcut leads to is the one written before it.
  TestWindow window(
      LR"(<VerticalLayout><Recorder name="labelled" height="20" /><LabelRecorder height="20" shortcut="x" />
                          <Recorder name="a" height="20" shortcut="k" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  // A capital K still reaches shortcut "k", so shortcuts match without regard to case.
  MSG alt_k{window.hwnd(), WM_SYSCHAR, L'K', 0, 0, {}};
  // pre_translate is static: it finds the manager from the message's window.
  EXPECT_TRUE(CWindowManagerUI::pre_translate(&alt_k));
  EXPECT_EQ(window.manager.focused_control(), window.manager.find_control(L"a"));
  MSG alt_x{window.hwnd(), WM_SYSCHAR, L'x', 0, 0, {}};
  EXPECT_TRUE(CWindowManagerUI::pre_translate(&alt_x));
  // The label takes no focus itself; its shortcut leads to "labelled", written before it.
  EXPECT_EQ(window.manager.focused_control(), window.manager.find_control(L"labelled"));
  MSG alt_q{window.hwnd(), WM_SYSCHAR, L'q', 0, 0, {}};
  EXPECT_FALSE(CWindowManagerUI::pre_translate(&alt_q)) << "no control has that shortcut";
}

TEST(WindowManagerTest, FocusMovesWithNotificationsAndSkipsHiddenControls) {
  TestWindow window(
      LR"(<VerticalLayout><Recorder name="a" height="20" /><Recorder name="b" height="20" />
                          <Recorder name="hidden" height="20" visible="false" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  window.pump();
  window.notes.clear();
  RecordingControl* a = Recorder(window, L"a");
  RecordingControl* b = Recorder(window, L"b");
  window.manager.set_focused_control(a);
  EXPECT_TRUE(a->is_focused());
  window.manager.set_focused_control(b);
  EXPECT_FALSE(a->is_focused());
  EXPECT_TRUE(b->is_focused());
  // Three notes: setfocus for a, killfocus for a, then setfocus for b.
  ASSERT_EQ(window.notes.size(), 3u);
  EXPECT_EQ(window.notes[0].type, kNotifySetFocus);
  EXPECT_EQ(window.notes[1].type, kNotifyKillFocus);
  EXPECT_EQ(window.notes[1].sender, a);
  EXPECT_EQ(window.notes[2].sender, b);
  // Focusing a hidden control clears the focus instead of moving it there.
  window.manager.set_focused_control(Recorder(window, L"hidden"));
  EXPECT_EQ(window.manager.focused_control(), nullptr);
  EXPECT_FALSE(b->is_focused());
}

TEST(WindowManagerTest, TabMovesThroughTabStopsAndWraps) {
  TestWindow window(
      LR"(<VerticalLayout><Recorder name="a" height="20" /><Recorder name="plain" height="20" />
                          <Recorder name="b" height="20" /></VerticalLayout>)");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open());
  // Flags are set after open but before the first pump, so the first paint sees them.
  Recorder(window, L"a")->flags = kFlagTabStop;
  Recorder(window, L"b")->flags = kFlagTabStop;
  window.pump();
  EXPECT_EQ(window.manager.focused_control(), Recorder(window, L"a")) << "the first paint focuses the first tab stop";
  MSG tab{window.hwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(CWindowManagerUI::pre_translate(&tab));
  EXPECT_EQ(window.manager.focused_control(), Recorder(window, L"b"));
  // From b, the last tab stop, Tab wraps to a, skipping "plain", which has no tab-stop flag.
  EXPECT_TRUE(CWindowManagerUI::pre_translate(&tab));
  EXPECT_EQ(window.manager.focused_control(), Recorder(window, L"a"));
  // Deferred: the focus changes only when the next paint runs.
  window.manager.set_focus_needed(Recorder(window, L"b"));
  window.pump();
  EXPECT_EQ(window.manager.focused_control(), Recorder(window, L"b")) << "deferred focus lands at the next paint";
}

TEST(WindowManagerTest, TabSelectRaisesItsNotificationOnlyOnAChange) {
  TestWindow window(
      LR"(<TabLayout name="tab"><Control name="p0" /><Control name="p1" /><Control name="p2" /></TabLayout>)");
  ASSERT_TRUE(window.open());
  window.pump();
  auto* tab = static_cast<CTabLayoutUI*>(window.manager.find_control(L"tab")->interface_of(L"TabLayout"));
  ASSERT_NE(tab, nullptr);
  window.notes.clear();
  // Selecting page 2 shows only p2 and raises one tabselect note.
  EXPECT_TRUE(tab->select_item(2));
  EXPECT_FALSE(window.manager.find_control(L"p0")->is_visible());
  EXPECT_FALSE(window.manager.find_control(L"p1")->is_visible());
  EXPECT_TRUE(window.manager.find_control(L"p2")->is_visible());
  ASSERT_EQ(window.count(kNotifyTabSelect), 1);
  auto select = std::find_if(window.notes.begin(), window.notes.end(),
                             [](const TNotify& n) { return n.type == kNotifyTabSelect; });
  // wparam is the new page and lparam the old page, 0.
  EXPECT_EQ(select->wparam, 2u);
  EXPECT_EQ(select->lparam, 0);
  // Selecting the page already shown succeeds but raises no note.
  EXPECT_TRUE(tab->select_item(2));
  // Index 3 is past the three pages and fails.
  EXPECT_FALSE(tab->select_item(3));
  EXPECT_EQ(window.count(kNotifyTabSelect), 1);
  window.pump();
  // The newly shown page is laid out to the full height, 200, at the next paint.
  EXPECT_EQ(window.manager.find_control(L"p2")->rect().bottom, 200) << "the new page is laid out";
}

TEST(WindowManagerTest, NameMapKeepsTheLastOfSeveralNamesAndFollowsRenames) {
  TestWindow window(
      LR"(<VerticalLayout><HorizontalLayout name="twin" height="10"><Control name="inner" /></HorizontalLayout>
                          <Control name="twin" height="10" /></VerticalLayout>)");
  ASSERT_TRUE(window.open());
  CControlUI* twin = window.manager.find_control(L"twin");
  ASSERT_NE(twin, nullptr);
  // Of two controls named "twin", the map keeps the later one, a plain Control.
  EXPECT_STREQ(twin->class_name(), L"Control");
  CControlUI* inner = window.manager.find_control(L"inner");
  // Renaming moves the map entry: the old name finds nothing afterwards.
  inner->set_name(L"renamed");
  EXPECT_EQ(window.manager.find_control(L"inner"), nullptr);
  EXPECT_EQ(window.manager.find_control(L"renamed"), inner);
}

TEST(WindowManagerTest, WindowAttributesReachTheManager) {
  TestWindow window(L"<Control />",
                    L"size=\"390,480\" caption=\"0,0,0,-1\" roundcorner=\"6,6\" mininfo=\"100,50\" "
                    L"defaultfontcolor=\"#FF123456\" unknownthing=\"kept\"");
  ASSERT_TRUE(window.open(10, 10));
  RECT bounds{};
  GetWindowRect(window.hwnd(), &bounds);
  // size resizes the window even before a root exists.
  EXPECT_EQ(bounds.right - bounds.left, 390) << "size resizes the window before a root exists";
  // -1 as the caption's bottom is read as the window height, 480.
  EXPECT_EQ(window.manager.caption_rect().bottom, 480) << "-1 reads as the window's height";
  EXPECT_EQ(window.manager.round_corner().cx, 6);
  EXPECT_EQ(window.manager.min_info().cy, 50);
  EXPECT_EQ(window.manager.default_font_color(), 0xFF123456u);
  // An unknown attribute is kept by name with its value.
  EXPECT_EQ(window.manager.window_attribute(L"unknownthing"), L"kept");
}

// The skins write most Window names in any case, and three exactly; a name
// in another case is kept as a custom attribute instead.
TEST(WindowManagerTest, WindowAttributeNamesInAnyCaseOrExactly) {
  // applied says whether the manager takes the name as one of its own attributes rather than
  // keeping it as a custom value.
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    bool applied;
  } const cases[] = {
      {L"SIZE", L"20,30", true},
      {L"RoundCorner", L"6,6", true},
      {L"DefaultFontColor", L"FF123456", true},
      {L"noactivate", L"true", true},
      {L"NoActivate", L"true", false},
      {L"LayeredOpacity", L"10", false},
      {L"hotbordercolor", L"FF0FB4FF", false},
  };
  // A fresh manager for each case, so only that case's attribute is set.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
    CWindowManagerUI manager;
    EXPECT_EQ(manager.apply_window_attribute(c.name, c.value), c.applied);
    // An applied name leaves no custom value behind; a name not applied is stored as given.
    EXPECT_EQ(manager.window_attribute(c.name), c.applied ? L"" : c.value);
  }
  CWindowManagerUI manager;
  // Applying all the cases on one manager shows the applied values took effect.
  for (const Case& c : cases) manager.apply_window_attribute(c.name, c.value);
  EXPECT_EQ(manager.initial_size().cx, 20);
  EXPECT_EQ(manager.initial_size().cy, 30);
  EXPECT_EQ(manager.round_corner().cy, 6);
  EXPECT_EQ(manager.default_font_color(), 0xFF123456u);
  // The exact spelling "noactivate" applied, while "NoActivate" was not.
  EXPECT_TRUE(manager.is_no_activate());
}

TEST(WindowManagerTest, BackgroundColoursInTheOffscreenBuffer) {
  TestWindow window(
      LR"(<VerticalLayout bkcolor="FF000000"><Control height="10" bkcolor="FF0C181E" />
                          <Control height="10" bkcolor="0C181E" /><Control height="10" bkcolor="20ffffff" />
                          <Control height="10" bkcolor="FFFF0000" bkcolor2="FF0000FF" />
                          <Control height="20" bordersize="1" /><Control height="20" bordersize="1" bordercolor="FF00FF00" /></VerticalLayout>)");
  ASSERT_TRUE(window.open());
  window.pump();
  // The rows from top: opaque 0 to 10, six-digit 10 to 20, translucent 20 to 30, gradient 30 to
  // 40, then two 20-high bordered rows. All of them lie over the black layout.
  const COffscreenBuffer& buffer = window.manager.offscreen();
  ASSERT_TRUE(buffer.ok());
  EXPECT_EQ(buffer.pixel(50, 5), 0xFF0C181Eu) << "an opaque bkcolor fills";
  EXPECT_EQ(buffer.pixel(50, 15), 0xFF000000u) << "a six-digit bkcolor draws nothing";
  // 0x20 of 0xFF is about 12 % of white over black, so red comes to about 0x20.
  EXPECT_NEAR(Red(buffer.pixel(50, 25)), 0x20, 2) << "20ffffff blends to about 12 %";
  // The gradient runs top to bottom, red at y 30 and blue at y 39.
  EXPECT_GT(Red(buffer.pixel(50, 30)), 0xC0) << "gradient starts at the first colour";
  EXPECT_GT(Blue(buffer.pixel(50, 39)), 0xC0) << "and ends at the second";
  EXPECT_EQ(buffer.pixel(0, 40), 0xFF000000u) << "bordersize without a colour draws no border";
  // The green border's top edge is at y 60, the start of the last row.
  EXPECT_EQ(buffer.pixel(0, 60) & 0xFFFFFF, 0x00FF00u);
  // The centre of the bordered row keeps the black beneath it.
  EXPECT_EQ(buffer.pixel(50, 70), 0xFF000000u);

  // Repainting does not add up translucent colours.
  for (int i = 0; i < 5; ++i) {
    // Each pass repaints the whole window into the same buffer.
    window.manager.invalidate_all();
    window.pump();
  }
  // If each pass blended onto the last, red would grow well past 0x20.
  EXPECT_NEAR(Red(buffer.pixel(50, 25)), 0x20, 2);
}

TEST(WindowManagerTest, RoundedBackgroundIsClippedToItsCorners) {
  TestWindow window(
      LR"(<VerticalLayout><Control height="40" width="40" bkcolor="FFFFFFFF" borderround="20,20" /></VerticalLayout>)");
  ASSERT_TRUE(window.open());
  window.pump();
  const COffscreenBuffer& buffer = window.manager.offscreen();
  // With no background behind it, the clipped corner stays at 0, fully transparent.
  EXPECT_EQ(buffer.pixel(0, 0), 0u) << "the corner stays empty";
  EXPECT_EQ(buffer.pixel(20, 20), 0xFFFFFFFFu);
}

TEST(WindowManagerTest, LayeredWindowKeepsEmptyPixelsTransparent) {
  TestWindow window(LR"(<VerticalLayout><Control height="20" bkcolor="FFFF0000" /></VerticalLayout>)",
                    L"size=\"110,185\" layeredimage=\"\" caption=\"0\"");
  window.stand_ins.extra = MakeRecorder;
  ASSERT_TRUE(window.open(110, 185));
  EXPECT_TRUE(window.manager.presenter().is_on());
  EXPECT_TRUE(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // Waits until the buffer exists and windowinit has come.
  ASSERT_TRUE(window.pump_until([&] { return window.manager.offscreen().ok() && window.count(kNotifyWindowInit); }));
  // Its result is not checked; it only waits for the red control to be drawn.
  window.pump_until([&] { return window.manager.offscreen().pixel(5, 5) != 0; });
  EXPECT_EQ(window.manager.offscreen().pixel(5, 5), 0xFFFF0000u);
  // (5, 100) lies below the 20-high control, where nothing draws, so the pixel stays fully
  // transparent.
  EXPECT_EQ(window.manager.offscreen().pixel(5, 100), 0u) << "nothing drawn there: transparent";
}

}  // namespace
