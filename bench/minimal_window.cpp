// An empty 512 x 512 window that ends once it has been painted: what any Qt
// program pays to show a window.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class Empty : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::lightGray);
        if (!painted_) QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        painted_ = true;
    }

private:
    bool painted_ = false;
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Empty window;
    window.setFixedSize(512, 512);
    window.show();
    return QApplication::exec();
}
