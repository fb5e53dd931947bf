#pragma once
// Chooses a file in the next file dialog the program opens, as an operator
// does: the path typed into the dialog's file name field, then Open.
//
// Choosing it in the list instead (QFileDialog::selectFile) needs the
// folder's listing, which comes from a thread of its own and on a loaded
// machine may not have come yet; selectFile also leaves the name field alone
// once it has the focus, and Open with nothing chosen leaves the dialog
// open. So each tick types the path again until the dialog holds it.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace nb::testutil {

// `poll` must live until the dialog has been answered; `chosen` runs just
// before Open is pressed. Several paths are typed as the dialog takes a
// choice of several files, each in double quotes.
inline void chooseInNextFileDialog(QTimer& poll, const QStringList& paths, std::function<void()> chosen = {}) {
    poll.setInterval(5);
    QString typed = paths.size() == 1 ? paths[0] : QString();
    if (paths.size() > 1)
        for (const QString& p : paths) typed += (typed.isEmpty() ? "\"" : " \"") + p + "\"";
    QObject::connect(&poll, &QTimer::timeout, [&poll, paths, typed, chosen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(typed);
        else
            dialog->selectFile(typed);
        if (dialog->selectedFiles() != paths) return;
        poll.stop();
        if (chosen) chosen();
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Open button does
    });
    poll.start();
}

inline void chooseInNextFileDialog(QTimer& poll, const QString& path, std::function<void()> chosen = {}) {
    chooseInNextFileDialog(poll, QStringList{path}, std::move(chosen));
}

}  // namespace nb::testutil
