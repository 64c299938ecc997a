object F: TForm
  object X: TNoSuchClass
  end
  Unknown.Property = [a, b
end
