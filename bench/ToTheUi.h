#pragma once
// Benchmarks that run the screens and the UI module on one thread hand the
// UI a copy of each screen message the screen manager sends (the manager
// keeps its own).

#include <memory>

#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

inline void postCopy(UiModule& ui, const ToUiModule::Message& m) {
    std::unique_ptr<ToUiModule::Message> copy;
    if (const auto* s = dynamic_cast<const ToUiModule::SetScreen*>(&m))
        copy = std::make_unique<ToUiModule::SetScreen>(s->screen, s->params);
    else if (const auto* p = dynamic_cast<const ToUiModule::SetScreenParams*>(&m))
        copy = std::make_unique<ToUiModule::SetScreenParams>(p->params);
    if (!copy) return;
    copy->sequence = m.sequence;
    ui.postMessage(copy);
}
