// Internal: the published properties that most control classes share, for their descriptors.
#pragma once

#include <vcl/Controls.h>

// Align, Caption, Color, Enabled, Font, ParentColor, ParentFont, ParentShowHint, ShowHint,
// Visible and OnClick.
template <class C, class B>
TClassBuilder<C, B>& PublishControl(TClassBuilder<C, B>& builder)
{
    return builder.Property("Align", &TControl::SetAlign)
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::GetFont)
        .Property("ParentColor", &TControl::SetParentColor)
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Visible", &TControl::SetVisible)
        .Event("OnClick", &TControl::OnClick);
}

// TabOrder, TabStop and OnKeyDown.
template <class C, class B>
TClassBuilder<C, B>& PublishWinControl(TClassBuilder<C, B>& builder)
{
    return builder.Property("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Event("OnKeyDown", &TWinControl::OnKeyDown);
}
