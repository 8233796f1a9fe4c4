/*
 * Hosts the windowless Rich Edit text engine inside a container control and keeps the box's own
 * settings, text and notifications in step with it. Setters store values in fields and also push
 * them to the host once it exists. start_engine runs once, on the first do_init that has a
 * manager, and builds the engine from those fields. After that, do_event and the message filter
 * forward focus, timers and input to the engine, while the host_* callbacks let the engine
 * invalidate, time and notify through the window manager. Until the engine exists, text lives only
 * in text_.
 */
#include "ui/RichEditUI.h"

#include <vector>

#include "ui/AttributeValues.h"
#include "ui/Color.h"
#include "ui/FontInfo.h"
#include "ui/PaintHelper.h"
#include "ui/ResourceTable.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// The text as 16-bit units; 1200 is the code page of UTF-16.
constexpr UINT kUtf16CodePage = 1200;

// Plain substring test, so "align" values such as "center" are matched anywhere in the attribute
// text.
bool contains(const std::wstring& value, const wchar_t* word) { return value.find(word) != std::wstring::npos; }

// ES_CENTER is tested before ES_RIGHT, so it wins if both bits are set; no alignment bit at all
// gives left alignment.
WORD paragraph_alignment(DWORD style) {
  if (style & ES_CENTER) return PFA_CENTER;
  if (style & ES_RIGHT) return PFA_RIGHT;
  return PFA_LEFT;
}

}  // namespace

CRichEditUI::CRichEditUI() = default;

// The filter is removed before the host goes away, so no message reaches a dead engine; Release
// drops the one reference this box owns.
CRichEditUI::~CRichEditUI() {
  if (filtering_for_) filtering_for_->remove_message_filter(this);
  if (host_) {
    host_->shut_down();
    host_->Release();
  }
}

const wchar_t* CRichEditUI::class_name() const { return L"RichEdit"; }

void* CRichEditUI::interface_of(const std::wstring& name) {
  // Only the exact name "RichEdit" gives this box; every other name goes to the container.
  if (name == L"RichEdit") return this;
  return CContainerUI::interface_of(name);
}

UINT CRichEditUI::control_flags() const {
  UINT flags = 0;
  // Tab stop follows keyboard enablement and cursor handling follows enablement, each on its own.
  if (is_keyboard_enabled()) flags |= kFlagTabStop;
  if (is_enabled()) flags |= kFlagSetCursor;
  return flags;
}

void CRichEditUI::set_manager(CWindowManagerUI* manager, CControlUI* parent, bool initialise) {
  // A box leaving its window (delayed deletion, another tree) must not
  // stay behind in the old window's filter list.
  if (filtering_for_ && filtering_for_ != manager) {
    filtering_for_->remove_message_filter(this);
    filtering_for_ = nullptr;
  }
  CContainerUI::set_manager(manager, parent, initialise);
}

// Example: the default style_ of ES_MULTILINE alone gives MULTILINE|WORDWRAP; adding
// ES_AUTOHSCROLL or WS_HSCROLL drops WORDWRAP, and a single-line box never wraps.
DWORD CRichEditUI::property_bits() const {
  DWORD bits = 0;
  if (rich_) bits |= TXTBIT_RICHTEXT;
  if (style_ & ES_MULTILINE) {
    bits |= TXTBIT_MULTILINE;
    if (!(style_ & (ES_AUTOHSCROLL | WS_HSCROLL))) bits |= TXTBIT_WORDWRAP;
  }
  if (read_only_) bits |= TXTBIT_READONLY;
  if (style_ & ES_PASSWORD) bits |= TXTBIT_USEPASSWORD;
  return bits;
}

void CRichEditUI::do_init() {
  if (!manager_) return;
  // engine_tried_ makes this a single attempt, so a platform without the engine is not asked again
  // on later do_init calls.
  if (!engine_tried_) {
    engine_tried_ = true;
    start_engine();
  }
  // A box given to another window filters that window's messages.
  if (has_engine() && filtering_for_ != manager_) {
    manager_->add_message_filter(this);
    filtering_for_ = manager_;
  }
}

void CRichEditUI::start_engine() {
  // Every setting is handed to the host before the engine starts, so the engine starts with them;
  // scroll-bar style bits take effect only here, because set_style_bit does not push them to the
  // host.
  host_ = CTextHost::create(this, property_bits());
  host_->set_scroll_bars(style_ & (WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_DISABLENOSCROLL));
  host_->set_transparent(transparent_);
  host_->set_caret_allowed(show_caret_);
  host_->set_alignment(paragraph_alignment(style_));
  host_->set_client_rect(text_area());
  apply_char_format();
  // On failure the host is shut down and released and host_ stays null, so has_engine() stays
  // false and the box keeps working from text_ alone.
  if (!host_->start_engine(text_)) {
    host_->shut_down();
    host_->Release();
    host_ = nullptr;
    return;
  }
  host_->set_max_length(max_char_);
  ITextServices* engine = host_->services();
  LRESULT options = 0;
  engine->TxSendMessage(EM_GETLANGOPTIONS, 0, 0, &options);
  // Turning off automatic keyboard and font switching keeps the font set by apply_char_format when
  // the input language changes.
  engine->TxSendMessage(EM_SETLANGOPTIONS, 0, options & ~(IMF_AUTOKEYBOARD | IMF_AUTOFONT), nullptr);
  // The engine starts inactive; the focus event activates it in place.
  engine->OnTxInPlaceDeactivate();
  // Only a layered window gets the caret blink timer, because there the caret is drawn by
  // draw_layered_caret instead of the system.
  if (manager_->presenter().is_on()) manager_->set_control_timer(this, kCaretTimerId, ::GetCaretBlinkTime());
  // These two event bits are what make the engine report EN_CHANGE and EN_LINK to host_notify.
  engine->TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_LINK, nullptr);
}

RECT CRichEditUI::text_area() const {
  // Example: rect_ left 10, inset_ left 2 and margin left 3 give a text left edge of 15; the right
  // edge shrinks in the same way.
  return RECT{rect_.left + inset_.left + text_margins_.left, rect_.top + inset_.top + text_margins_.top,
              rect_.right - inset_.right - text_margins_.right, rect_.bottom - inset_.bottom - text_margins_.bottom};
}

void CRichEditUI::set_pos(RECT rect, bool invalidate) {
  CContainerUI::set_pos(rect, invalidate);
  if (!host_) return;
  const RECT area = text_area();
  // An unchanged area skips resetting the host and refocusing the engine.
  if (::EqualRect(&area, &host_->client_rect())) return;
  host_->set_client_rect(area);
  // A focused engine places its caret for the new area only when it is
  // told about its focus again.
  if (is_focused() && has_engine()) host_->services()->TxSendMessage(WM_SETFOCUS, 0, 0, nullptr);
}

std::wstring CRichEditUI::text() const {
  if (!has_engine()) return text_;
  ITextServices* engine = host_->services();
  // The length is counted precisely in UTF-16 units, which is the same unit as the buffer below.
  GETTEXTLENGTHEX length_query{GTL_NUMCHARS | GTL_PRECISE, kUtf16CodePage};
  LRESULT length = 0;
  engine->TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length_query), 0, &length);
  if (length <= 0) return std::wstring();
  // One extra unit holds the terminator; cb is in bytes. Example: "abc" gives length 3, a buffer
  // of 4 units and cb 8, and copied comes back as 3.
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  GETTEXTEX text_query{static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), GT_DEFAULT, kUtf16CodePage, nullptr,
                       nullptr};
  LRESULT copied = 0;
  engine->TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&text_query), reinterpret_cast<LPARAM>(buffer.data()),
                        &copied);
  // A negative count is read as an empty result.
  return std::wstring(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

void CRichEditUI::set_text(const std::wstring& text) {
  // Without the engine the text is only stored, and no "textchanged" is raised.
  if (!has_engine()) {
    text_ = text;
    invalidate();
    return;
  }
  host_->services()->TxSetText(text.c_str());
  // The engine may or may not report this change itself; comparing with
  // the stored text makes it one notification either way.
  on_engine_change();
  invalidate();
}

void CRichEditUI::on_engine_change() {
  const std::wstring now = text();
  // An unchanged text raises nothing, so repeated EN_CHANGE reports for one edit give one
  // notification.
  if (now == text_) return;
  // Stored first: a listener may take the box away.
  text_ = now;
  if (manager_) manager_->send_notification(this, kNotifyTextChanged, 0, 0, false);
}

// Changes style_ only; callers push any effect to the host themselves.
void CRichEditUI::set_style_bit(DWORD bit, bool on) { style_ = on ? (style_ | bit) : (style_ & ~bit); }

void CRichEditUI::set_max_char(int count) {
  // Example: 0 or -5 become 32767, while 100 stays 100.
  max_char_ = count < 1 ? 32767 : count;
  if (host_) host_->set_max_length(max_char_);
}

void CRichEditUI::set_read_only(bool read_only) {
  read_only_ = read_only;
  if (host_) host_->set_property_bit(TXTBIT_READONLY, read_only);
}

void CRichEditUI::set_password(bool password) {
  set_style_bit(ES_PASSWORD, password);
  if (host_) host_->set_property_bit(TXTBIT_USEPASSWORD, password);
  invalidate();
}

void CRichEditUI::set_multiline(bool multiline) {
  set_style_bit(ES_MULTILINE, multiline);
  if (!host_) return;
  host_->set_property_bit(TXTBIT_MULTILINE, multiline);
  // Word wrap depends on both the multiline flag and the scroll bits, so it is worked out again
  // from property_bits rather than copied from the argument.
  host_->set_property_bit(TXTBIT_WORDWRAP, (property_bits() & TXTBIT_WORDWRAP) != 0);
}

void CRichEditUI::set_rich(bool rich) {
  rich_ = rich;
  if (host_) host_->set_property_bit(TXTBIT_RICHTEXT, rich);
}

void CRichEditUI::set_transparent(bool transparent) {
  transparent_ = transparent;
  if (host_) host_->set_transparent(transparent);
}

void CRichEditUI::apply_char_format() {
  if (!host_) return;
  // Without a manager, the shared default font is used and the skin font index is ignored.
  const TFontInfo* font = manager_ ? manager_->skin_font(font_) : shared_resources().default_font();
  if (!font) return;
  // A text colour of 0 counts as unset and falls back to the manager's default colour, or to 0
  // when there is no manager.
  const DWORD color = text_color_ != 0 ? text_color_ : (manager_ ? manager_->default_font_color() : 0);
  host_->set_char_format(font->font.Get(), color);
}

void CRichEditUI::set_font(int index) {
  font_ = index;
  apply_char_format();
  invalidate();
}

void CRichEditUI::set_text_color(DWORD argb) {
  text_color_ = argb;
  apply_char_format();
  invalidate();
}

void CRichEditUI::set_text_margins(const RECT& margins) {
  text_margins_ = margins;
  if (host_) host_->set_client_rect(text_area());
  invalidate();
}

void CRichEditUI::set_hint_text(const std::wstring& text) {
  hint_text_ = text;
  invalidate();
}

void CRichEditUI::set_hint_color(DWORD argb) {
  hint_color_ = argb;
  invalidate();
}

void CRichEditUI::set_show_caret(bool show) {
  show_caret_ = show;
  if (host_) host_->set_caret_allowed(show);
}

void CRichEditUI::set_focused_image(const std::wstring& description) {
  focused_image_.set_text(description);
  invalidate();
}

void CRichEditUI::set_disabled_image(const std::wstring& description) {
  disabled_image_.set_text(description);
  invalidate();
}

void CRichEditUI::select_all() {
  // Start 0 and end -1 select the whole text.
  if (has_engine()) host_->services()->TxSendMessage(EM_SETSEL, 0, -1, nullptr);
}

void CRichEditUI::copy() {
  if (has_engine()) host_->services()->TxSendMessage(WM_COPY, 0, 0, nullptr);
}

void CRichEditUI::paste() {
  if (has_engine()) host_->services()->TxSendMessage(WM_PASTE, 0, 0, nullptr);
}

const AttributeSetter<CRichEditUI> CRichEditUI::kAttributes[] = {
    {L"vscrollbar", [](CRichEditUI& c, const std::wstring& v) { c.set_style_bit(WS_VSCROLL, parse_bool(v)); }},
    {L"hscrollbar", [](CRichEditUI& c, const std::wstring& v) { c.set_style_bit(WS_HSCROLL, parse_bool(v)); }},
    {L"autovscroll", [](CRichEditUI& c, const std::wstring& v) { c.set_style_bit(ES_AUTOVSCROLL, parse_bool(v)); }},
    {L"autohscroll", [](CRichEditUI& c, const std::wstring& v) { c.set_style_bit(ES_AUTOHSCROLL, parse_bool(v)); }},
    {L"wanttab", [](CRichEditUI& c, const std::wstring& v) { c.set_want_tab(parse_bool(v)); }},
    {L"wantreturn", [](CRichEditUI& c, const std::wstring& v) { c.set_want_return(parse_bool(v)); }},
    {L"wantctrlreturn", [](CRichEditUI& c, const std::wstring& v) { c.set_want_ctrl_return(parse_bool(v)); }},
    {L"transparent", [](CRichEditUI& c, const std::wstring& v) { c.set_transparent(parse_bool(v)); }},
    {L"rich", [](CRichEditUI& c, const std::wstring& v) { c.set_rich(parse_bool(v)); }},
    {L"password", [](CRichEditUI& c, const std::wstring& v) { c.set_password(parse_bool(v)); }},
    {L"showcaret", [](CRichEditUI& c, const std::wstring& v) { c.set_show_caret(parse_bool(v)); }},
    {L"multiline", [](CRichEditUI& c, const std::wstring& v) { c.set_multiline(v != L"false"); }},
    {L"readonly",
     [](CRichEditUI& c, const std::wstring& v) {
       // Only the exact value "true" turns read-only on; any other value leaves the current
       // setting as it is.
       if (v == L"true") c.set_read_only(true);
     }},
    {L"align",
     [](CRichEditUI& c, const std::wstring& v) {
       const DWORD mask = ES_LEFT | ES_CENTER | ES_RIGHT;
       // The checks run in order and each one clears the other alignment bits, so the last
       // matching word wins: "left right" gives right.
       if (contains(v, L"left")) c.style_ = (c.style_ & ~mask) | ES_LEFT;
       if (contains(v, L"center")) c.style_ = (c.style_ & ~mask) | ES_CENTER;
       if (contains(v, L"right")) c.style_ = (c.style_ & ~mask) | ES_RIGHT;
       // Before the engine exists, the style bit alone is kept and start_engine applies it.
       if (c.host_) c.host_->set_alignment(paragraph_alignment(c.style_));
     }},
    {L"font", [](CRichEditUI& c, const std::wstring& v) { c.set_font(parse_int(v)); }},
    {L"textcolor", [](CRichEditUI& c, const std::wstring& v) { c.set_text_color(parse_color(v)); }},
    {L"tipcolor", [](CRichEditUI& c, const std::wstring& v) { c.set_hint_color(parse_color(v)); }},
    {L"textpadding", [](CRichEditUI& c, const std::wstring& v) { c.set_text_margins(parse_rect(v)); }},
    {L"maxchar", [](CRichEditUI& c, const std::wstring& v) { c.set_max_char(parse_int(v)); }},
    {L"tipvalue", [](CRichEditUI& c, const std::wstring& v) { c.set_hint_text(v); }},
    {L"focusedimage", [](CRichEditUI& c, const std::wstring& v) { c.set_focused_image(v); }},
    {L"disabledimage", [](CRichEditUI& c, const std::wstring& v) { c.set_disabled_image(v); }},
};

void CRichEditUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  // Names not in the table fall back to the container's attributes.
  if (!apply_from_table(*this, kAttributes, name, value)) CContainerUI::apply_attribute(name, value);
}

void CRichEditUI::paint_status_image(HDC dc) {
  // The disabled image wins over the focused one, and if drawing fails the next choice is tried,
  // ending with the container's own status image.
  if (!is_enabled() && CPaintHelper::draw_image(dc, manager_, rect_, paint_rect_, disabled_image_)) return;
  if (is_focused() && CPaintHelper::draw_image(dc, manager_, rect_, paint_rect_, focused_image_)) return;
  CContainerUI::paint_status_image(dc);
}

void CRichEditUI::paint_text(HDC dc) {
  if (!has_engine()) return;
  RECT area = text_area();
  RECT update{};
  // Nothing is drawn when the paint region misses the text area; the engine gets the whole area as
  // its bounds and only the overlap as its update rect.
  if (!::IntersectRect(&update, &area, &paint_rect_)) return;
  const RECTL bounds{area.left, area.top, area.right, area.bottom};
  host_->services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, &update, nullptr, 0,
                            is_focused() ? TXTVIEW_ACTIVE : TXTVIEW_INACTIVE);
  // The hint keeps its place while the box has focus, until text arrives.
  // Style 4 (vertical centring without single line) starts it at the
  // area's top-left; the skins place it with a top text margin.
  if (!hint_text_.empty() && text().empty()) {
    CPaintHelper::draw_text(dc, manager_, area, hint_text_, hint_color_, font_, DT_VCENTER);
  }
  // This is reached only after the engine check above, which the caret drawing relies on because
  // it uses host_ without checking it.
  draw_layered_caret(dc);
}

void CRichEditUI::draw_layered_caret(HDC dc) {
  // The caret is drawn by hand only in a layered window, while focused, in the "on" blink phase,
  // and when the host reports it visible.
  if (!manager_ || !manager_->presenter().is_on() || !is_focused() || !caret_on_ || !host_->caret_visible()) return;
  const RECT caret = host_->caret_rect();
  const DWORD color = text_color_ != 0 ? text_color_ : manager_->default_font_color();
  // The caret rect's width becomes the pen width of a vertical line at its left edge.
  CPaintHelper::draw_line(dc, RECT{caret.left, caret.top, caret.left, caret.bottom}, caret.right - caret.left, color,
                          PS_SOLID);
}

void CRichEditUI::do_event(UiEvent& e) {
  switch (e.type) {
    case kEventSetFocus:
      if (has_engine()) {
        const RECT area = text_area();
        // The engine is activated in the current text area before it is told of focus; on kill
        // focus the steps run in the reverse order.
        host_->services()->OnTxInPlaceActivate(&area);
        host_->services()->TxSendMessage(WM_SETFOCUS, 0, 0, nullptr);
      }
      CContainerUI::do_event(e);
      return;
    case kEventKillFocus:
      if (has_engine()) {
        host_->services()->TxSendMessage(WM_KILLFOCUS, 0, 0, nullptr);
        host_->services()->OnTxInPlaceDeactivate();
      }
      // Clearing the blink phase keeps a stale caret from being drawn after focus leaves.
      caret_on_ = false;
      CContainerUI::do_event(e);
      return;
    case kEventWindowSize:
      // A window resize only tells the engine that its client rect changed, and the event is not
      // passed to the container.
      if (has_engine()) host_->services()->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
      return;
    case kEventTimer:
      // The caret blink timer is handled here; every other timer id belongs to the engine and is
      // forwarded as WM_TIMER.
      if (e.wparam == kCaretTimerId) {
        on_caret_tick();
      } else if (has_engine()) {
        host_->services()->TxSendMessage(WM_TIMER, e.wparam, e.lparam, nullptr);
      }
      return;
    case kEventSetCursor: ::SetCursor(::LoadCursorW(nullptr, over_text(e.point) ? IDC_IBEAM : IDC_ARROW)); return;
    case kEventContextMenu:
      if (context_menu_ && is_enabled()) show_context_menu(e.point);
      return;
    default: CContainerUI::do_event(e);
  }
}

HWND CRichEditUI::host_window() const { return manager_ ? manager_->hwnd() : nullptr; }

bool CRichEditUI::host_window_layered() const { return manager_ && manager_->presenter().is_on(); }

void CRichEditUI::host_invalidate(const RECT* area) {
  // A missing area or a missing manager invalidates the whole control.
  if (!manager_ || !area) {
    invalidate();
    return;
  }
  RECT part{};
  // The area is clipped to the control and then to what its ancestors show, so hidden parts are
  // not repainted.
  if (::IntersectRect(&part, area, &rect_) && visible_rect_in_ancestors(part)) manager_->invalidate(part);
}

bool CRichEditUI::host_set_timer(UINT id, UINT elapse_ms) {
  if (!manager_) return false;
  // The engine may set a timer again with another interval.
  manager_->kill_control_timer(this, id);
  return manager_->set_control_timer(this, id, elapse_ms);
}

void CRichEditUI::host_kill_timer(UINT id) {
  if (manager_) manager_->kill_control_timer(this, id);
}

void CRichEditUI::host_set_focus() { set_focus(); }

void CRichEditUI::host_notify(DWORD code, void* data) {
  if (code == EN_CHANGE) {
    on_engine_change();
  } else if (code == EN_LINK && data && manager_) {
    auto* link = static_cast<ENLINK*>(data);
    if (link->msg == WM_LBUTTONDOWN) {
      manager_->send_notification(this, kNotifyLink, 0, reinterpret_cast<LPARAM>(link), false);
    }
  }
}

}  // namespace ui
