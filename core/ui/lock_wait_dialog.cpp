#include "core/ui/lock_wait_dialog.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QProgressDialog>

#include "core/file_lock.h"
#include "core/preferences.h"

namespace {

class LockWaitBox : public LockWaitWatcher {
public:
    bool waiting(const LockWaitNotice& notice) override
    {
        if (notice.begins)
            ++waits_;
        if (!box_ && notice.waited >= lockWaitBoxDelay)
            open(notice);
        if (!box_) {
            // Before the box shows, the window paints and its timers run, but no click
            // reaches it: nothing the user does can start under a save half-done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
        box_->setValue(static_cast<int>(std::min(notice.waited, notice.limit).count()));
        // The box is application-modal: only it takes the user's clicks.
        QCoreApplication::processEvents();
        return box_ && !box_->wasCanceled();
    }

    void ended() override
    {
        if (--waits_ > 0 || !box_)
            return;
        box_->hide();
        delete box_;
    }

private:
    void open(const LockWaitNotice& notice)
    {
        box_ = new QProgressDialog(QApplication::activeWindow());
        box_->setObjectName(lockWaitBoxName);
        box_->setWindowTitle(QStringLiteral("KAVRO"));
        box_->setWindowIcon(QIcon(QString::fromStdString(appDirectory + "/Graphics/Logo.ico")));
        box_->setLabelText(QStringLiteral("Another window of the program is writing ")
                           + QString::fromStdString(notice.file) + QStringLiteral(".\nWaiting for it to finish..."));
        box_->setCancelButtonText(QStringLiteral("Cancel"));
        box_->setWindowModality(Qt::ApplicationModal);
        box_->setAutoClose(false);
        box_->setAutoReset(false);
        box_->setMinimumDuration(0);
        box_->setRange(0, static_cast<int>(notice.limit.count()));
        box_->setValue(0);
        box_->show();
    }

    int waits_ = 0; // waits under way on this thread (one may start from another's events)
    QPointer<QProgressDialog> box_;
};

} // namespace

void installLockWaitBox()
{
    setLockWaitWatcher(std::make_shared<LockWaitBox>());
}
