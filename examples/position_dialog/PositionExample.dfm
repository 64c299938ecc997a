object PositionExampleForm: TPositionExampleForm
  Left = 8
  Top = 120
  Width = 360
  Height = 110
  Caption = 'Tonwerk: Position und Pegel'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object LabelResult: TLabel
    Left = 16
    Top = 52
    Width = 3
    Height = 13
  end
  object ButtonSound: TButton
    Left = 16
    Top = 16
    Width = 121
    Height = 25
    Caption = 'Sound-Dialog'
    TabOrder = 0
    OnClick = ButtonSoundClick
  end
  object ButtonClose: TButton
    Left = 256
    Top = 16
    Width = 75
    Height = 25
    Caption = 'Beenden'
    TabOrder = 1
    OnClick = ButtonCloseClick
  end
  object TonwerkDlg1: TTonwerkDlg
    Left = 200
    Top = 16
    ShowPosition = True
  end
end
