// One object of a kind for the whole run (the printer, the clipboard, the preview window).
#pragma once

#include <cassert>

// The program's entry, or a test, owns the object and installs it before first use.
template <typename T>
class RunInstance {
 public:
  static T& Get() {
    assert(instance_ != nullptr);
    return *instance_;
  }
  static void Use(T& object) { instance_ = &object; }

 private:
  inline static T* instance_ = nullptr;
};
