object ComponentsHostForm: TComponentsHostForm
  Left = 4
  Top = 138
  Width = 418
  Height = 110
  Caption = 'ComponentsHostForm'
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object TonwerkForm1: TTonwerkForm
    Left = 324
    Top = 8
    OnEndRecord = TonwerkForm1EndRecord
  end
  object TonwerkDlg1: TTonwerkDlg
    Left = 360
    Top = 8
    InitialDir = '/'
    OnEndRecord = TonwerkDlg1EndRecord
  end
end
