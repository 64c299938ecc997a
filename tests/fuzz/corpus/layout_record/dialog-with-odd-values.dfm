object FormSoundDlg: TFormSoundDlg
  Caption = (
    ((1 2) (3 4))
    -2.5e308 1e999)
  inline TonwerkFrameKomp1: TTonwerkFrameKomp
    Align = alClient
    OnClick = Button1Click
  end
end
