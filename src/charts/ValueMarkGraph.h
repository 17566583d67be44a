#pragma once
// A line graph that can also label its points with their values ("value marks"): the
// live distance chart and the storage detail chart both offer them.

#include <qcustomplot.h>

// A mark's text: the value with up to three decimals, "," as separator, trailing zeros
// dropped ("12,5", "50"; a value that rounds to zero is "0").
QString ValueMarkText(double value);

class TValueMarkGraph : public QCPGraph {
public:
    TValueMarkGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

    bool MarksVisible() const { return marksVisible; }
    void SetMarksVisible(bool on) { marksVisible = on; }

protected:
    // The line, then a mark above every point in view that has a value. A dense window
    // would bury the curve under marks: a mark overlapping the one drawn before it is
    // left out, so those shown stay readable.
    void draw(QCPPainter* painter) override;

private:
    bool marksVisible = false;
};
