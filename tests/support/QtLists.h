#pragma once
// Texts to and from Qt's lists: the entries of a list box, and file paths as
// the data of a drop.
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMimeData;

// The texts of a list box's entries, top to bottom.
std::vector<std::string> Entries(const QListWidget* list);

// Drop data naming the files, in order.
std::unique_ptr<QMimeData> DroppedFiles(const std::vector<std::string>& paths);
