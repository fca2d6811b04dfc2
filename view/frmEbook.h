#pragma once
// The e-book builder: copies the stub program and appends the open book,
// compiled, behind the two markers, as an executable program NewBook in the
// program folder (or, where that cannot be written, in the data folder). The
// result is built in a temporary file and renamed into place only when it is
// whole; a build that fails says so and where it was to go.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class clsMakeBook;

class frmEbook : public QDialog {
    Q_OBJECT
public:
    explicit frmEbook(QWidget* parent = nullptr);
    ~frmEbook() override;

    std::string QuirelleLoadedFile;
    std::string QuirelleLoadedContent;

    QLineEdit* txtTitle;
    QLineEdit* txtAuthor;
    QLabel* lblInFile;
    QLabel* lblStubLocation;
    QLabel* lblOutputFile;
    QPushButton* cmdSelectInfile;
    QPushButton* cmdFindStub;
    QPushButton* cmdOutputFile;
    QWidget* picProgress;
    QPushButton* cmdExit;
    QPushButton* cmdCreate;

    void Form_Load();
    void cmdCreate_Click();
    void cmdExit_Click();
    void ShowBuildProgress(short CUrrent, short Max, const std::string& msg);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadBookDetails(class clsBookDetails& details);
    void Tell(const std::string& message);
    void Build();

    std::unique_ptr<clsMakeBook> writer_;
    bool loaded_ = false;
    bool building_ = false;
};
