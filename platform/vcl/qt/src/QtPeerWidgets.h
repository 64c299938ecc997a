// Qt widgets drawn or behaving the way the class library's controls need.
#pragma once

#include <QGroupBox>
#include <QRadioButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <vcl/ExtCtrls.h>

// A surface with the class library's frames: a panel's outer and inner bevels with its centred
// caption, the sunken two-pixel frame of a scroll box, or the etched top edge of a tool bar.
class TFramedWidget : public QWidget {
public:
    explicit TFramedWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QWidget(parent, flags) {}

    void SetPanelFrame(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth);
    void SetSunkenFrame(bool sunken);
    void SetTopEdge(bool edge);
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class TFrameKind { None, Panel, Sunken, TopEdge };
    void Set(TFrameKind kind);
    TFrameKind FKind = TFrameKind::None;
    TBevelCut FOuter = bvNone;
    TBevelCut FInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    QString FCaption;
};

// A group box drawn as the class library's: an etched frame whose top line runs through the middle
// of the caption, the caption near the left end, so the children have the room the class library
// gives them.
class TGroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Check states belong to the class library: a click does not toggle these buttons; their peers set
// the checked state from the control after every entry.
class TLockedToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

class TLockedRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};
