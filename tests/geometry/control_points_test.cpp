/*
 * Tests control points and the paths built from them. The checks cover point kinds and visitor
 * dispatch, copies that share a reference-counted holder, CopyControlPoint conversions between
 * kinds, and record layouts in both archive modes along with their change notices. Each record
 * test builds bytes with ArchiveWriter, loads them, checks the values, and then requires Save to
 * write the same bytes. The SmartPath tests cover direct coordinate writes that send no notice,
 * copies that share points but keep their own undo, and undo/redo driven by an installed recorder.
 */
#include "geometry/paths/control_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/param_spies.h"
#include "core/record_bytes.h"
#include "geometry/paths/smart_path.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// Each visit appends a word, so both the method chosen and the order of calls show in one string.
class KindVisitor : public ControlPointVisitor {
 public:
  void VisitCorner(QXI_CornerBSplinePnt&) override { kinds += "corner "; }
  void VisitBSpline(DX_BSplinePnt&) override { kinds += "bspline "; }
  void VisitPoint(DX_SmartPnt&) override { kinds += "point "; }
  std::string kinds;
};

TEST(ControlPointTest, DefaultsAndKinds) {
  DX_BSplinePnt node;
  QXI_CornerBSplinePnt corner;
  DX_CamPathPnt stop;
  EXPECT_TRUE(node.Value() == D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(node.outHandle.Value() == D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(node.inHandle.Value() == D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(stop.duration.Value(), 5.0f);
  EXPECT_EQ(stop.zoom.Value(), 100u);

  KindVisitor visitor;
  node.Accept(visitor);
  corner.Accept(visitor);
  stop.Accept(visitor);
  // The camera stop has no Visit method of its own and reaches VisitPoint.
  EXPECT_EQ(visitor.kinds, "bspline corner point ");
}

TEST(ControlPointTest, CopiesShareTheHolderAndKeepTheHandles) {
  DX_BSplinePnt node(D3DXVECTOR3(1, 2, 3));
  node.outHandle.Value() = D3DXVECTOR3(4, 0, 0);
  node.inHandle.Value() = D3DXVECTOR3(-4, 0, 0);
  // Building a corner from a node shares the node's holder and copies the handles, so the count
  // becomes 2.
  const QXI_CornerBSplinePnt corner(node);
  EXPECT_TRUE(corner.Value() == D3DXVECTOR3(1, 2, 3));
  EXPECT_TRUE(corner.outHandle.Value() == D3DXVECTOR3(4, 0, 0));
  EXPECT_TRUE(corner.inHandle.Value() == D3DXVECTOR3(-4, 0, 0));
  EXPECT_EQ(node.Shared().RefCount(), 2);

  // Assigning a plain point takes its position and holder; the handles stay.
  const DX_SmartPnt plain(D3DXVECTOR3(9, 9, 9));
  node = plain;
  EXPECT_TRUE(node.Value() == D3DXVECTOR3(9, 9, 9));
  EXPECT_TRUE(node.outHandle.Value() == D3DXVECTOR3(4, 0, 0));
  // After the assignment the node joins the plain point's holder, so the plain holder counts 2.
  // The corner is left alone in the old holder, with a count of 1.
  EXPECT_EQ(plain.Shared().RefCount(), 2);
  EXPECT_EQ(corner.Shared().RefCount(), 1);
}

TEST(ControlPointTest, CopyingIntoAKindKeepsWhatThatKindHas) {
  DX_BSplinePnt node(D3DXVECTOR3(1, 2, 3));
  node.inHandle.Value() = D3DXVECTOR3(0, -5, 0);
  DX_CamPathPnt stop(D3DXVECTOR3(7, 8, 9));
  stop.duration.Value() = 2.5f;

  // CopyControlPoint keeps only what the target kind has. The node's in handle survives into the
  // corner. A stop has no handles, so a node built from it gets zero handles. A stop built from a
  // node gets the default duration of 5.
  const auto corner = CopyControlPoint<QXI_CornerBSplinePnt>(node);
  EXPECT_TRUE(corner->inHandle.Value() == D3DXVECTOR3(0, -5, 0));
  const auto fromStop = CopyControlPoint<DX_BSplinePnt>(stop);
  EXPECT_TRUE(fromStop->Value() == D3DXVECTOR3(7, 8, 9));
  EXPECT_TRUE(fromStop->inHandle.Value() == D3DXVECTOR3(0, 0, 0));
  const auto stopCopy = CopyControlPoint<DX_CamPathPnt>(stop);
  EXPECT_EQ(stopCopy->duration.Value(), 2.5f);
  const auto stopFromNode = CopyControlPoint<DX_CamPathPnt>(node);
  EXPECT_EQ(stopFromNode->duration.Value(), 5.0f);
  const auto plain = CopyControlPoint<DX_SmartPnt>(stop);
  EXPECT_TRUE(plain->Value() == D3DXVECTOR3(7, 8, 9));
  // The stop itself, its stop copy and its plain copy make three holders of one holder object.
  EXPECT_EQ(stop.Shared().RefCount(), 3);  // the stop copy and the plain copy share it
}

class ControlPointRecordTest : public BothModesTest {};
// Every TEST_P below runs once in each archive mode.
INSTANTIATE_BOTH_MODES(ControlPointRecordTest);

TEST_P(ControlPointRecordTest, BSplinePointIsVersionThenNineFloatsAndNotifies) {
  // A version int of 1, then position, out handle and in handle, each as three floats.
  const ArchiveWriter stored =
      ArchiveWriter().Int(1).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6).Float(-7).Float(-8).Float(
          -9);
  auto& a = Open(stored);
  Log log;
  SpyControl position("P", log), out("O", log), in("I", log);
  DX_BSplinePnt node;
  node.AddControl(&position);
  node.outHandle.AddControl(&out);
  node.inHandle.AddControl(&in);
  node.Load(a.archive());
  EXPECT_TRUE(node.Value() == D3DXVECTOR3(1, 2, 3));
  EXPECT_TRUE(node.outHandle.Value() == D3DXVECTOR3(4, 5, 6));
  EXPECT_TRUE(node.inHandle.Value() == D3DXVECTOR3(-7, -8, -9));
  // Load notifies each member once, in the order it is read: position, out handle, in handle.
  EXPECT_EQ(log, (Log{"P", "O", "I"}));
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& archive) { node.Save(archive); }), stored.bytes());
}

TEST_P(ControlPointRecordTest, CameraStopIsVersionPositionDurationZoom) {
  // A version int, three position floats, a float duration and an unsigned zoom.
  const ArchiveWriter stored = ArchiveWriter().Int(1).Float(10).Float(20).Float(30).Float(2.5f).UInt(150);
  auto& a = Open(stored);
  DX_CamPathPnt stop;
  stop.Load(a.archive());
  EXPECT_TRUE(stop.Value() == D3DXVECTOR3(10, 20, 30));
  EXPECT_EQ(stop.duration.Value(), 2.5f);
  EXPECT_EQ(stop.zoom.Value(), 150u);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& archive) { stop.Save(archive); }), stored.bytes());
}

TEST_P(ControlPointRecordTest, PointVectorIsClearedFirstAndBoundedByWhatFollows) {
  ArchiveWriter stored;
  stored.UInt(2);
  for (int i = 0; i < 2; ++i)
    stored.Int(1).Float(i).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
  // The second count cannot be met by the single int that follows it.
  stored.UInt(0xFFFFFFFFu).Int(1);
  auto& a = Open(stored);
  // The vector starts with one node, so a size of 2 afterwards shows it was cleared before
  // reading.
  std::vector<DS_SafePtr<DX_BSplinePnt>> nodes{DS_SafePtr<DX_BSplinePnt>::Create()};
  ReadBSplinePointVector(a.archive(), nodes);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]->Value().x, 1.0f);
  EXPECT_FALSE(a.stream().Ended());

  // A count that cannot fit in what is left ends the stream at once and reads none.
  ReadBSplinePointVector(a.archive(), nodes);
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(a.stream().Ended());
}

TEST_P(ControlPointRecordTest, PlainPathIsACountThenBareCoordinates) {
  // Unlike the other records, each point here is three bare floats with no version.
  const ArchiveWriter stored = ArchiveWriter().UInt(2).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
  auto& a = Open(stored);
  SmartPath<DX_SmartPnt> path;
  // The point inserted before Load must be gone afterwards, leaving only the two read points.
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(9, 9, 9)), nullptr);
  path.Load(a.archive());
  ASSERT_EQ(path.GetPointCount(), 2);
  EXPECT_TRUE(path.GetPoint(1)->Value() == D3DXVECTOR3(4, 5, 6));
  // An index past the end gives nullptr.
  EXPECT_EQ(path.GetPoint(2), nullptr);
  // Read back into the walker, which is what a plain path is walked along.
  EXPECT_EQ(path.WalkPoints().size(), 2u);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& archive) { path.Save(archive); }), stored.bytes());
}

TEST_P(ControlPointRecordTest, CameraPathReadsItsStops) {
  const ArchiveWriter stored = ArchiveWriter()
                                   .UInt(2)
                                   .Int(1)
                                   .Float(0)
                                   .Float(0)
                                   .Float(0)
                                   .Float(3)
                                   .UInt(100)
                                   .Int(1)
                                   .Float(50)
                                   .Float(60)
                                   .Float(0)
                                   .Float(1)
                                   .UInt(200);
  auto& a = Open(stored);
  CameraPath path;
  path.Load(a.archive());
  ASSERT_EQ(path.GetPointCount(), 2);
  DX_CamPathPnt* second = path.GetPoint(1);
  EXPECT_TRUE(second->Value() == D3DXVECTOR3(50, 60, 0));
  EXPECT_EQ(second->zoom.Value(), 200u);
  EXPECT_EQ(path.GetPoint(0)->duration.Value(), 3.0f);
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& archive) { path.Save(archive); }), stored.bytes());
}

TEST(SmartPathTest, CoordinatesAreWrittenDirectlyWithoutNotice) {
  Log log;
  SpyControl pathSpy("path", log), pointSpy("point", log);
  SmartPath<DX_SmartPnt> path;
  path.AddControl(&pathSpy);
  DX_SmartPnt* point = path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(1, 1, 0)), &pathSpy);
  EXPECT_TRUE(log.empty());  // the source is not told of its own change
  point->AddControl(&pointSpy);
  // Writing through PointVector changes coordinates in place, and neither spy is notified.
  for (auto& p : path.PointVector()) p->Value().x += 10;
  EXPECT_EQ(path.GetPoint(0)->Value().x, 11.0f);
  EXPECT_TRUE(log.empty());
}

TEST(SmartPathTest, CopySharesThePointsAndHasItsOwnUndo) {
  Log log;
  SpyControl spy("S", log);
  auto path = std::make_unique<SmartPath<DX_SmartPnt>>();
  path->AddControl(&spy);
  path->InsertPoint(DX_SmartPnt(D3DXVECTOR3(1, 0, 0)), nullptr);
  path->InsertPoint(DX_SmartPnt(D3DXVECTOR3(2, 0, 0)), nullptr);
  // The path and its undo mirror.
  EXPECT_EQ(path->PointVector()[0].RefCount(), 2);

  SmartPath<DX_SmartPnt> copy(*path);
  EXPECT_EQ(copy.GetPoint(1), path->GetPoint(1));
  // The copy and its own undo mirror add two more references to each point, making 4.
  EXPECT_EQ(path->PointVector()[0].RefCount(), 4);
  EXPECT_EQ(copy.ControlCount(), 1u);  // its own undo history only

  // Removing a point from the copy leaves the original with both of its points.
  copy.RemovePoint(0, nullptr);
  EXPECT_EQ(path->GetPointCount(), 2);
  log.clear();
  path.reset();
  // Destroying the original sends the spy one "S~" entry.
  EXPECT_EQ(log, (Log{"S~"}));
  // Once the original and its mirror are gone, only the copy and its mirror hold each point.
  EXPECT_EQ(copy.PointVector()[0].RefCount(), 2);
}

class RecordingRecorder : public UndoRecorder {
 public:
  // Saving state on every recorded change makes each insert one undo step.
  void RecordChange(UndoCtrl* control, MediaControl*) override { control->SaveState(); }
};

TEST(SmartPathTest, UndoStepsThePointVectorBackAndForth) {
  RecordingRecorder recorder;
  UndoRecorder::Install(&recorder);
  Log log;
  SpyControl editor("E", log), other("O", log);
  SmartPath<DX_SmartPnt> path;
  path.AddControl(&editor);
  path.AddControl(&other);
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(1, 0, 0)), &editor);
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(2, 0, 0)), &editor);
  // The recorder is removed before undo and redo, so those calls add no history of their own.
  UndoRecorder::Install(nullptr);
  EXPECT_EQ(path.UndoControl().History().size(), 2u);

  log.clear();
  path.UndoControl().Undo();
  EXPECT_EQ(path.GetPointCount(), 1);
  path.UndoControl().Undo();
  EXPECT_EQ(path.GetPointCount(), 0);
  path.UndoControl().Undo();  // nothing older
  // Two undos notify both controls, the editor included. The third undo has nothing older and
  // sends no notice.
  EXPECT_EQ(log, (Log{"E", "O", "E", "O"}));
  path.UndoControl().Redo();
  path.UndoControl().Redo();
  ASSERT_EQ(path.GetPointCount(), 2);
  EXPECT_EQ(path.GetPoint(1)->Value().x, 2.0f);
}

}  // namespace
