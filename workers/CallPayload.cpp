/*
 * Frees the heap payloads that queued main-window calls carry in their pointer argument, for calls
 * that are discarded rather than delivered. kPayloads maps each call method that carries a payload
 * to the type it points at. PayloadKindOf looks a method up, and FreePayload takes the payload as
 * that type and destroys it. DropQueuedCalls drains a window's queue this way, so no listed
 * payload outlives its call.
 */
#include "workers/CallPayload.h"

namespace {

const struct {
  IMainWndCalls::Method method;
  PayloadKind kind;
} kPayloads[] = {
    {&IMainWndCalls::on_version_reply, PayloadKind::kUpdateOffer},
    {&IMainWndCalls::on_fatal_error, PayloadKind::kWideText},
    {&IMainWndCalls::on_articles_failed, PayloadKind::kWideText},
    {&IMainWndCalls::on_code_failed, PayloadKind::kWideText},
    {&IMainWndCalls::on_sign_in_failed, PayloadKind::kWideText},
    {&IMainWndCalls::on_download_status, PayloadKind::kWideText},
    {&IMainWndCalls::on_download_failed, PayloadKind::kWideText},
    {&IMainWndCalls::on_download_speed, PayloadKind::kSpeed},
    {&IMainWndCalls::on_update_downloaded, PayloadKind::kWideText},
};

}  // namespace

PayloadKind PayloadKindOf(IMainWndCalls::Method method) {
  for (const auto& entry : kPayloads) {
    // Linear search; a method missing from the table gets kNone, and nothing is freed for it.
    if (entry.method == method) return entry.kind;
  }
  return PayloadKind::kNone;
}

std::wstring TakeWideText(void* payload) {
  std::unique_ptr<std::wstring> text = TakePayload<std::wstring>(payload);
  // A null payload gives an empty text; otherwise the text is copied out before the payload is
  // deleted.
  return text ? *text : std::wstring();
}

void FreePayload(const IMainWndCalls::QueuedCall& call) {
  switch (PayloadKindOf(call.method)) {
    // The unique_ptr that TakePayload returns is discarded at once, deleting the payload as its
    // own type.
    case PayloadKind::kWideText: TakePayload<std::wstring>(call.pointerArgument); break;
    case PayloadKind::kUpdateOffer: TakePayload<UpdateOffer>(call.pointerArgument); break;
    case PayloadKind::kSpeed: TakePayload<double>(call.pointerArgument); break;
    case PayloadKind::kNone: break;
  }
}

void DropQueuedCalls(IMainWndCalls& window) {
  IMainWndCalls::QueuedCall call;
  while (window.take_call(call)) FreePayload(call);
}
