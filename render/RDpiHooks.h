#pragma once
// The renderer's way to reach the toolkit's DPI scale helpers. The scale
// helpers (`DpiScaleX`, `DpiScaleY`, `DpiUnscaleY`) belong to the widget toolkit above
// the renderer; the toolkit installs them here at start-up. Without an
// installed table the renderer works at the design DPI of 150, where both
// are the identity.
class RDpiHooks {
 public:
  RDpiHooks() = delete;

  struct Table {
    float (*scaleX)(float value) = nullptr;
    float (*scaleY)(float value) = nullptr;
    float (*unscaleY)(float value) = nullptr;
  };
  static void Install(const Table& table);

  // value x DPI X / 150.
  static float ScaleX(float value);
  // value x DPI Y / 150.
  static float ScaleY(float value);
  // value / (DPI Y / 150).
  static float UnscaleY(float value);
};
