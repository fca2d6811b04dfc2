/*
 * Reads a list widget's item texts into strings, and wraps local paths as file URLs in new mime
 * data, as a drop of those files would carry them.
 */
#include "QtLists.h"

#include <QListWidget>
#include <QMimeData>
#include <QUrl>

std::vector<std::string> Entries(const QListWidget* list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i)
        names.push_back(list->item(i)->text().toStdString());
    return names;
}

std::unique_ptr<QMimeData> DroppedFiles(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
    // The caller owns the returned data.
    return data;
}
