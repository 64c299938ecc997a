object CoreSampleForm: TCoreSampleForm
  Caption = 'Sample'
  object Ok: TCoreButton
    Caption = 'OK'
    OnClick = OkClick
  end
end
