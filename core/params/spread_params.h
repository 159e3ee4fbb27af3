#pragma once
#include "core/params/custom_graph.h"
#include "core/params/scaled_param.h"

// A base value and a percentage spread below it. For a random r in [0, 1] the value is
// base x ((1 - m) x r + m), m being the spread's factor 1 - percent / 100: r = 1 gives the
// base, and a spread of 100 % lets the value fall to 0. Owners set the base's scale.
class SpreadFloatParam {
 public:
  float SpreadValue(float r) const {
    const float m = spread.ScaledValue();
    return base.ScaledValue() * ((1 - m) * r + m);
  }

  // Base, then spread, each stored unsigned and set with change notice.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> base{1.0f, 0.0f, 0};
  UINTSclaleTo<float> spread{-0.01f, 1.0f, 0};
};

// A live view of a base and its spread factor, as a spread pair or a jitter parameter
// holds them (the same maths, read every time), for transforms that take a speed from
// either kind of owner. The owner outlives the view.
class SpreadSource {
 public:
  SpreadSource(const SpreadFloatParam* param) : base_(&param->base), spread_(&param->spread) {}
  SpreadSource(const QXI_JitterParam* param) : base_(param), spread_(&param->percent) {}

  // As SpreadFloatParam::SpreadValue.
  float SpreadValue(float r) const {
    const float m = spread_->ScaledValue();
    return base_->ScaledValue() * ((1 - m) * r + m);
  }

 private:
  const UINTSclaleTo<float>* base_;
  const UINTSclaleTo<float>* spread_;
};

// A spread value shaped by a graph over a normalised range (a constant 1 unless set).
// Changes inside the graph reach the graph parameter's controls.
class GraphSpreadParam : public SpreadFloatParam {
 public:
  // The spread value for `r` times the graph at `x`.
  float ValueAt(float x, float r) const {
    int cursor = 1;
    const QXI_VGraph* shape = graph.Value().Get();
    return SpreadValue(r) * (shape ? shape->Evaluate(x, cursor) : 1.0f);
  }

  // The graph as its whole tagged block, then base and spread.
  void Save(DS_IOF_Archive& archive) const;

  QXI_CustomGraph graph;
};

// The graph by class tag (an unknown one keeps the current graph and ends the stream),
// then base and spread, each set with change notice.
void ReadGraphSpreadParam(DS_IOF_Archive& archive, GraphSpreadParam& param);
