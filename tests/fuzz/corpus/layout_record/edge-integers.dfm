object F: TForm
  Left = -32768
  Top = 32767
  Font.Height = -32768
  Font.Size = 24575
  Font.Charset = 255
  Color = $7FFFFFFF
  object T: TTrackBar
    Min = -2147483648
    Max = 2147483647
    Position = -$80000000
    PageSize = 2147483647
  end
  object P: TPanel
    Align = alClient
    BorderWidth = 32767
    BevelWidth = 32767
  end
end
