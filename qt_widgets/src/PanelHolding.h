// What SoundPanel and SoundDialog hold to show the panel: a share in the Qt widget set, the form
// that holds the panel inside the widget, and the panel's link. Internal to the library.
#pragma once

#include <functional>
#include <memory>

#include <vcl/Forms.h>
#include <vcl/qt/QtEmbedding.h>
#include <vcl/qt/QtWidgetSet.h>

#include "PanelLink.h"

class QWidget;

namespace Tonwerk::detail {

struct PanelHolding {
    // The form is shown inside host at once; frame is the panel on it.
    PanelHolding(QWidget& host, std::unique_ptr<TForm> form, TTonwerkFrameKomp& frame,
                 std::function<void(bool)> showPosition);
    virtual ~PanelHolding() = default;
    PanelHolding(const PanelHolding&) = delete;
    PanelHolding& operator=(const PanelHolding&) = delete;

    TForm& Form() const { return Embedding.Form(); }

    TQtWidgetSetShare Share;
    TQtEmbeddedForm Embedding;
    PanelLink Link;
};

// The widget that showed the panel is going: its host lets the form go now, and the holding goes
// once no call into the class library runs any more (the panel's code may be waiting in one of its
// dialogs: it finishes what it does, a recording's save included, and then closes its device).
void Dispose(std::unique_ptr<PanelHolding> holding);

}  // namespace Tonwerk::detail
