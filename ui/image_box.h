// A picture control: draws its picture at its own size from the top-left corner, clipped.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace ui {

class ImageBox final : public QWidget {
  Q_OBJECT

 public:
  ImageBox(const QPixmap& picture, double scale, QWidget* parent);
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace ui
