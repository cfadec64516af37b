// The application object every program makes: memory that runs short while
// an event is handled ends that event with the program's box, and the
// program goes on serving the next ones.
#include "application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <new>

#include "gui_support.h"

namespace {

class ShortOfMemory : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (++handled == 1) throw std::bad_alloc();
        return true;
    }
};

}  // namespace

TEST(Application, AnEventThatRunsOutOfMemoryShowsTheMemoryBox) {
    ModalRecorder modals;
    ShortOfMemory receiver;
    for (int k = 0; k < 2; ++k) QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
    EXPECT_EQ(receiver.handled, 2) << "the event after it is handled";
    ASSERT_EQ(modals.shown.size(), 1u);
    EXPECT_EQ(modals.shown[0].name, "ErrorBox");
    EXPECT_EQ(modals.shown[0].message, "GlobalAllocPtr failed.") << "the demos' wording, the default";
}
