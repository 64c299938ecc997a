// The peers of the controls, one class per kind of control.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "QtPeer.h"
#include "QtPeerWidgets.h"

// ---------------------------------------------------------------------------------------------
// Standard controls (QtStandardPeers.cpp)

// A windowed control without a kind of its own: a plain surface in its colour.
class TContainerPeer : public TQtPeer {
public:
    explicit TContainerPeer(TWinControl& control) : TQtPeer(control, new QWidget) {}
};

class TLabelPeer : public TQtPeer {
public:
    explicit TLabelPeer(TLabel& label);

protected:
    void Apply(TControlChange what) override;

private:
    QLabel* FLabel;
};

// A group box: its caption in the frame, its children inside.
class TGroupBoxPeer : public TQtPeer {
public:
    explicit TGroupBoxPeer(TCustomGroupBox& groupBox);

protected:
    void Apply(TControlChange what) override;
};

// A panel: bevels and caption drawn as the class library's panels are.
class TPanelPeer : public TQtPeer {
public:
    explicit TPanelPeer(TPanel& panel);

protected:
    void Apply(TControlChange what) override;

private:
    TPanel& FPanel;
    TFramedWidget* FFrame;
};

// A radio group: a group box with a radio button per item, in columns inside the group's client
// area. A click on a button is the user's pick; arrow keys pick the neighbouring item.
class TRadioGroupPeer : public TQtPeer {
public:
    explicit TRadioGroupPeer(TRadioGroup& radioGroup);
    std::vector<QWidget*> FocusWidgets() const override;

protected:
    void Apply(TControlChange what) override;
    bool KeyHandled(QObject* watched, QKeyEvent* event) override;

private:
    void RebuildButtons();
    void ArrangeButtons();
    void ShowItemIndex();
    TRadioGroup& FRadioGroup;
    QGroupBox* FBox;
    std::vector<TLockedRadioButton*> FButtons;
};

// ---------------------------------------------------------------------------------------------
// Buttons (QtButtonPeers.cpp)

class TButtonPeer : public TQtPeer {
public:
    explicit TButtonPeer(TButton& button);
    std::vector<QWidget*> FocusWidgets() const override { return {FPushButton}; }

protected:
    void Apply(TControlChange what) override;

private:
    TButton& FButton;
    QPushButton* FPushButton;
};

// A tool bar: a surface with its top edge; the class library places the buttons.
class TToolBarPeer : public TQtPeer {
public:
    explicit TToolBarPeer(TToolBar& toolBar);
};

// A tool button: the image of the bar's image list, shown pressed while Down; a separator or
// divider is a gap.
class TToolButtonPeer : public TQtPeer {
public:
    explicit TToolButtonPeer(TToolButton& toolButton);

protected:
    void Apply(TControlChange what) override;
    void ApplyVisible() override;

private:
    void ShowImage();
    TToolButton& FToolButton;
    TLockedToolButton* FButton;
};

// A speed button: its glyph (the first picture normally, the second while disabled, the fourth
// while down when the glyph holds it), shown pressed while Down.
class TSpeedButtonPeer : public TQtPeer {
public:
    explicit TSpeedButtonPeer(TSpeedButton& speedButton);

protected:
    void Apply(TControlChange what) override;

private:
    void ShowGlyph();
    TSpeedButton& FSpeedButton;
    TLockedToolButton* FButton;
};

// ---------------------------------------------------------------------------------------------
// Track bars (QtTrackBarPeer.cpp)

// A slider. Keys never reach Qt's own handling: they go to the track bar's key-down entry, which
// acts on them. Dragging and clicks on the track go to UserMoveTo; the slider then shows the
// position the track bar took.
class TTrackBarPeer : public TQtPeer {
public:
    explicit TTrackBarPeer(TTrackBar& trackBar);
    std::vector<QWidget*> FocusWidgets() const override { return {FSlider}; }

protected:
    void Apply(TControlChange what) override;
    bool KeyHandled(QObject*, QKeyEvent*) override { return true; }

private:
    void ShowAppearance();
    void ShowPosition();
    TTrackBar& FTrackBar;
    QSlider* FSlider;
};

// ---------------------------------------------------------------------------------------------
// Level meters (QtLevelMeterPeer.cpp)

// Paints the meter's two bars and clip marks from the control's state.
class TLevelMeterWidget : public QWidget {
public:
    explicit TLevelMeterWidget(const TLevelMeter& meter) : FMeter(meter) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TLevelMeter& FMeter;
};

class TLevelMeterPeer : public TQtPeer {
public:
    explicit TLevelMeterPeer(TLevelMeter& meter);

protected:
    void Apply(TControlChange what) override;

private:
    TLevelMeterWidget* FMeterWidget;
};

// ---------------------------------------------------------------------------------------------
// Scrolling controls and forms (QtScrollingPeers.cpp)

// A scroll box or frame: the children sit on a content surface that is shifted by the scroll
// positions inside the client area; a scroll bar appears where its range exceeds the client area.
class TScrollingPeer : public TQtPeer {
public:
    TScrollingPeer(TScrollingWinControl& control, TFramedWidget* outer);
    QWidget* ChildHost() const override { return FContent; }
    QPoint ChildOrigin() const override { return {}; }

protected:
    void Apply(TControlChange what) override;
    // Where the client area starts inside the outer widget.
    virtual QPoint ClientOrigin() const;
    TFramedWidget* Outer() const { return FOuter; }

private:
    void ArrangeScrolling();
    void ShowScrollBar(QScrollBar* bar, const TControlScrollBar& scrollBar, int clientExtent);
    TScrollingWinControl& FScrolling;
    TFramedWidget* FOuter;
    QWidget* FViewport;
    QWidget* FContent;
    QScrollBar* FHorzBar;
    QScrollBar* FVertBar;
};

// A form: a top-level window with the form's caption, at its position, of its client size; closing
// it through the window frame is the user's close; a modal display makes it application-modal.
//
// A form that a Qt program shows inside one of its own widgets (QtEmbedding.h) is a child of that
// host instead, at its top-left corner and fixed to the form's client size, and never modal; once
// the host has let it go, it stays hidden.
class TFormPeer : public TScrollingPeer {
public:
    explicit TFormPeer(TForm& form);
    // The form's window inside host (a null host: one that has let the form go).
    TFormPeer(TForm& form, QWidget* host);

    void BeginModal();
    void EndModal();
    // The host goes before the form: the window leaves it, hidden, and stays so.
    void ReleaseHost();
    // Orders the focus chain by the controls' tab order once the current event has been handled.
    void ScheduleTabOrder();
    bool FilterEvent(QObject* watched, QEvent* event) override;

protected:
    void Apply(TControlChange what) override;
    void ApplyBounds() override;
    void ApplyVisible() override;
    QPoint ClientOrigin() const override { return {}; }

private:
    TFormPeer(TForm& form, bool embedded, QWidget* host);
    void SetModality(Qt::WindowModality modality);
    void OrderTabs();
    TForm& FForm;
    const bool FEmbedded;
    QPointer<QWidget> FHost;
    bool FTabOrderScheduled = false;
};

// The site of a form that a Qt program shows inside one of its widgets (QtEmbedding.cpp): true
// when the form has one, with host its widget (null once the host has let the form go).
bool FindEmbeddingHost(const TForm& form, QWidget*& host);
