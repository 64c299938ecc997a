object F: TForm
  Font.Height = -2147483649
  Width = 99999999999999999999
  Left = --1
end
