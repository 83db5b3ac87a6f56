// The window's side of a save that waits for another window's lock: the window keeps
// running its events (its timers fire), a box says what is waited for, and Cancel in it
// ends the wait at once with nothing held.
#include <chrono>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/file_lock.h"
#include "core/ui/lock_wait_dialog.h"
#include "support/child_process.h"
#include "support/temp_app_dir.h"

using namespace std::chrono_literals;

namespace {

QProgressDialog* visibleWaitBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QProgressDialog*>(w);
            box && box->objectName() == lockWaitBoxName && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(LockWaitBox, TheWindowRunsOnAndCancelEndsTheWait)
{
    TempAppDir app;
    const std::string path = app.dataFile("Grains.json");
    ChildProcess holder(KAVRO_STORE_HARNESS, {"hold-lock", path});
    ASSERT_EQ(holder.readLine(), "held");
    installLockWaitBox();

    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    QString shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (QProgressDialog* box = visibleWaitBox()) {
            shown = box->labelText();
            box->cancel();
        }
    });
    answer.start();

    const auto start = std::chrono::steady_clock::now();
    {
        const FileWriteLock lock(path, LockWait{10000ms, true});
        EXPECT_FALSE(lock.held());
        EXPECT_NE(lock.failure().find("cancelled"), std::string::npos) << lock.failure();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(shown.contains(QString::fromStdString(path))) << shown.toStdString();
    EXPECT_EQ(visibleWaitBox(), nullptr);
    setLockWaitWatcher(nullptr);
}
