// Scoped device contexts and GDI objects for the plug-in's windows: each
// gives back what it took when its scope ends, so a layout or a paint leaves
// no object behind, also when it ends early.
#pragma once

#include <windows.h>

// A window's device context from GetDC, released with ReleaseDC.
class window_dc {
 public:
  explicit window_dc(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {}
  ~window_dc() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  window_dc(const window_dc&) = delete;
  window_dc& operator=(const window_dc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};

// A GDI object created by the caller (font, pen, brush), deleted with
// DeleteObject. Declare it before the dc_selection that selects it, so that
// it is selected out before it is deleted.
class gdi_object {
 public:
  gdi_object() = default;
  explicit gdi_object(HGDIOBJ object) : object_(object) {}
  ~gdi_object() { reset(nullptr); }
  gdi_object(const gdi_object&) = delete;
  gdi_object& operator=(const gdi_object&) = delete;
  HGDIOBJ get() const { return object_; }
  // Deletes the object held and holds `object` instead.
  void reset(HGDIOBJ object) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

 private:
  HGDIOBJ object_ = nullptr;
};

// Objects of one kind selected into a device context one after another; the
// object that was selected before the first is selected again at the end.
class dc_selection {
 public:
  explicit dc_selection(HDC dc) : dc_(dc) {}
  ~dc_selection() {
    if (original_) SelectObject(dc_, original_);
  }
  dc_selection(const dc_selection&) = delete;
  dc_selection& operator=(const dc_selection&) = delete;
  void select(const gdi_object& object) {
    HGDIOBJ previous = SelectObject(dc_, object.get());
    if (!original_) original_ = previous;
  }

 private:
  HDC dc_;
  HGDIOBJ original_ = nullptr;
};
