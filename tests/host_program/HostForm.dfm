object HostForm: THostForm
  Left = 10
  Top = 10
  Width = 240
  Height = 100
  Caption = 'Tonwerk host'
  object ButtonSound: TButton
    Left = 16
    Top = 16
    Width = 121
    Height = 25
    Caption = 'Sound'
    TabOrder = 0
    OnClick = ButtonSoundClick
  end
  object TonwerkDlg1: TTonwerkDlg
    Left = 180
    Top = 8
  end
end
