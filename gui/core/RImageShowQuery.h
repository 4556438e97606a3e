#pragma once
// What a bar that holds a picture control made through the factory asks
// of it without seeing its class: whether it shows a picture. The image
// view implements it beside RGUIControl; callers find it with dynamic_cast
// on the control the factory returned (null: the control shows none).
class RImageShowQuery {
 public:
  virtual ~RImageShowQuery() = default;
  virtual bool ShowsImage() const = 0;
};
