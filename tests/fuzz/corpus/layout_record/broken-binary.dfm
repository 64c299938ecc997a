object F: TForm
  object S: TSpeedButton
    Glyph.Data = {
      0A0B0
      424D}
  end
end
