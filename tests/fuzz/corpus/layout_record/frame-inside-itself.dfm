object TonwerkFrameKomp: TTonwerkFrameKomp
  Width = 295
  inline Again: TTonwerkFrameKomp
  end
end
