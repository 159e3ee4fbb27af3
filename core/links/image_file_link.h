#pragma once
#include <cstddef>
#include <list>
#include <vector>

#include "core/links/file_link.h"
#include "core/params/undo.h"

// A link to an image, with its own undo history as the first control of its list, primed
// with the link's key when the link is made. Copies never share or copy the history.
class DS_ImageFileLink : public DS_FileLink3 {
 public:
  // The undo history of one image link. Unlike UndoCtrlT it ignores a notice that leaves
  // the key as it was, and Undo and Redo always hand the key back to the link and notify.
  class UndoImage final : public UndoCtrl {
   public:
    // Attaches itself to `link` and mirrors its key.
    explicit UndoImage(DS_ImageFileLink* link);

    void OnParamDestroyed() override { link_ = nullptr; }
    bool SuppressesUndo() const override { return false; }
    void OnParamChanged(MediaControl* source) override;
    void Undo() override;
    void Redo() override;
    void SaveState() override { history_.Save(); }

    const FileLinkKey& Cached() const { return history_.Mirror(); }
    const std::list<FileLinkKey>& History() const { return history_.Entries(); }
    size_t CursorIndex() const { return history_.CursorIndex(); }

   private:
    // The link takes the mirrored key; every other control is told.
    void Reassert();

    DS_ImageFileLink* link_;
    UndoHistory<FileLinkKey> history_;
  };

  DS_ImageFileLink() = default;
  DS_ImageFileLink(const DS_ImageFileLink& other) : DS_FileLink3(other.Value()) {}
  DS_ImageFileLink(int32_t id, const qxi_string& moduleName) : DS_FileLink3(id, moduleName) {}
  explicit DS_ImageFileLink(const qxi_string& path) : DS_FileLink3(path) {}
  explicit DS_ImageFileLink(const FileLinkKey& key) : DS_FileLink3(key) {}
  // Takes the key without telling any control; the history mirrors the new key.
  DS_ImageFileLink& operator=(const DS_ImageFileLink& other);
  // The history dies with this part, so it leaves the list before the rest is told.
  ~DS_ImageFileLink() override { RemoveControl(&undo_); }

  UndoImage& UndoControl() { return undo_; }
  const UndoImage& UndoControl() const { return undo_; }

 private:
  UndoImage undo_{this};
};

// Reads the stored key straight into the link: no control is told, nothing is recorded.
inline void ReadImageFileLink(DS_IOF_Archive& archive, DS_ImageFileLink& link) {
  ReadFileLink(archive, link);
}

// Reads a counted list of image links into `links`, which keeps its links when the stream
// ends on the way; false then.
bool ReadImageLinks(DS_IOF_Archive& archive, std::vector<DS_ImageFileLink>& links);
// The count, then each link's key.
void WriteImageLinks(DS_IOF_Archive& archive, const std::vector<DS_ImageFileLink>& links);

// True when the lists differ in length or in the key of any pair of links.
bool ImageLinkListsDiffer(const std::vector<DS_ImageFileLink>& a, const std::vector<DS_ImageFileLink>& b);

// A link to an image the program makes itself: a fresh GUID as its name, id 0.
DS_ImageFileLink MakeGuidNamedImageLink();
