object TestForm: TTestForm
  Left = 4
  Top = 138
  Width = 418
  Height = 110
  Caption = 'TestForm'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object TonwerkDialog: TButton
    Left = 32
    Top = 16
    Width = 121
    Height = 25
    Caption = 'TonwerkDialog'
    TabOrder = 0
    OnClick = FormClick
  end
  object ButtonPlay: TButton
    Left = 124
    Top = 56
    Width = 75
    Height = 25
    Caption = 'Play'
    TabOrder = 1
    OnClick = ButtonPlayClick
  end
  object ButtonLoad: TButton
    Left = 32
    Top = 56
    Width = 75
    Height = 25
    Caption = 'Load'
    TabOrder = 2
    OnClick = ButtonLoadClick
  end
  object ButtonRecord: TButton
    Left = 312
    Top = 56
    Width = 75
    Height = 25
    Caption = 'Record'
    TabOrder = 3
    OnClick = ButtonRecordClick
  end
  object Button1: TButton
    Left = 220
    Top = 56
    Width = 75
    Height = 25
    Caption = 'Stop'
    TabOrder = 4
    OnClick = Button1Click
  end
  object TonwerkForm1: TTonwerkForm
    Left = 324
    Top = 8
    OnEndRecord = TonwerkForm1EndRecord
  end
end
