object F: TForm
  object B: TButton
    Caption = #$D800
