// Names the code page cannot spell: which are, the message that says so, and
// Qt's own boxes showing the name in its own letters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "platform/Interaction.h"
#include "platform/UnusableName.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

// Plays the user on Qt's own boxes: a file dialog gets `typed` and is
// accepted, a message box is read and acknowledged.
class QtUser {
public:
    explicit QtUser(QString typed) : typed_(std::move(typed))
    {
        driver_.setInterval(20);
        QObject::connect(&driver_, &QTimer::timeout, [this] { Play(); });
        scripted_ = rt::SetInteraction(nullptr);
        waited_.start();
        driver_.start();
    }
    ~QtUser()
    {
        driver_.stop();
        rt::SetInteraction(scripted_);
    }
    QStringList messages;

private:
    void Play()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Only once the box runs its own event loop: closing it while it is
        // still being shown would leave that loop waiting.
        if (!modal || QThread::currentThread()->loopLevel() == 0) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->buttons().front()->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (waited_.elapsed() > 10000) {
                dialog->reject();
                return;
            }
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(typed_);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    }

    QString typed_;
    QTimer driver_;
    QElapsedTimer waited_;
    rt::IInteraction* scripted_ = nullptr;
};

} // namespace

TEST(UnusableName, WhatTheCodePageCannotSpell)
{
    struct Case {
        QString path;
        bool usable;
    };
    const Case cases[] = {
        {QStringLiteral("/books/Emma.txt"), true},
        {QStringLiteral("/b\u00FCcher/Caf\u00E9 cr\u00E8me \u20AC.txt"), true}, // the code page's letters and the euro
        {QStringLiteral("/books/\u041A\u043D\u0438\u0433\u0430.txt"), false},   // Cyrillic
        {QStringLiteral("/books/\u03A9mega.txt"), false},                        // Greek
        {QStringLiteral("/\u66F8/story.txt"), false},                            // CJK, in a folder's name
        {QStringLiteral("/books/smile \U0001F600.txt"), false},                  // beyond 16 bits
        {QString(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::NameUsable(c.path), c.usable) << c.path.toStdString();
}

// The scripted user reads the message in the code page; Qt's own box shows
// the name in its own letters.
TEST(UnusableName, TheMessageNamesTheFileAsTheSystemSpellsIt)
{
    const QString path = QStringLiteral("/books/\u041A\u043D\u0438\u0433\u0430.txt");
    const QString expected = QStringLiteral("The name of /books/\u041A\u043D\u0438\u0433\u0430.txt uses characters "
                                            "this program cannot handle. Rename the file and open it again.");
    EXPECT_EQ(rt::UnusableNameMessage(path), expected);
    {
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        rt::TellUnusableName(path);
        ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
        EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
                  "The name of /books/?????.txt uses characters this program cannot handle. Rename the file and open "
                  "it again.");
    }
    ScriptedInteraction outer;
    QtUser user{QString()};
    rt::TellUnusableName(path);
    EXPECT_EQ(user.messages, QStringList{expected});
}

// Qt's open dialog: a file whose name the code page cannot spell is said and
// the dialog counts as cancelled; a usable name comes back.
TEST(UnusableName, TheOpenDialogSaysSoAndOpensNothing)
{
    TempDir dir;
    const QString cyrillic = QStringLiteral("\u041A\u043D\u0438\u0433\u0430.txt");
    const QString folder = QString::fromStdString(dir.path());
    for (const QString& name : {cyrillic, QStringLiteral("Book.txt")}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("words");
    }
    ScriptedInteraction outer;
    rt::FileDialogRequest request;
    request.title = "Open";
    request.initialFolder = dir.path();
    request.fileMustExist = true;
    {
        QtUser user{cyrillic};
        const rt::FileDialogResult result = rt::Interaction().OpenFile(request);
        EXPECT_FALSE(result.accepted);
        EXPECT_TRUE(result.files.empty());
        EXPECT_EQ(user.messages, QStringList{rt::UnusableNameMessage(folder + "/" + cyrillic)});
    }
    {
        QtUser user{QStringLiteral("Book.txt")};
        const rt::FileDialogResult result = rt::Interaction().OpenFile(request);
        EXPECT_TRUE(result.accepted);
        EXPECT_EQ(result.files, std::vector<std::string>{dir.file("Book.txt")});
        EXPECT_TRUE(user.messages.isEmpty());
    }
}
