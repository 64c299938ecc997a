object FormSoundDlg: TFormSoundDlg
  Left = 623
  Top = 116
  Width = 298
  Height = 245
  Caption = 'MCIPlayer'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TButton
    Left = 152
    Top = 192
    Width = 75
    Height = 25
    Caption = 'OK'
    ModalResult = 1
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 64
    Top = 192
    Width = 75
    Height = 25
    Caption = 'Abbrechen'
    ModalResult = 2
    TabOrder = 1
    OnClick = Button2Click
  end
  inline TonwerkFrameKomp1: TTonwerkFrameKomp
    Left = 0
    Top = 0
    Width = 290
    Height = 190
    Align = alTop
    TabOrder = 2
  end
end
