/*
 * Checks where IVCComparator finds its library, how it scores pairs of curves and which curves it
 * refuses. Constructing a comparator loads the library from the program directory, a setting the
 * tests share, so a test that changes it has to put it back. Scores depend on the noise levels
 * given to set_min_ivc(), which is therefore called before comparing.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/errors.h"
#include "core/measurementmanager/ivc_comparator.h"
#include "core/program_dir.h"
#include "tests/support/probe_curves.h"
#include "tests/support/test_support.h"

namespace tarvel::core {
namespace {

using test::Component;
using test::probe_curve;

IVCurve iv_curve(const test::ProbeCurve& curve) {
    return IVCurve(curve.currents, curve.voltages);
}

TEST(IVCComparator, LoadsTheLibraryFromTheRunTree) {
    const IVCComparator comparator;
    EXPECT_TRUE(comparator.library_path().startsWith(test::build_root() +
                                                     "/core/measurementmanager/rodez-"));
    EXPECT_TRUE(QFileInfo::exists(comparator.library_path()));
}

TEST(IVCComparator, AMissingLibraryIsAnOSErrorNamingTheFile) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    set_program_dir(empty.path());
    try {
        IVCComparator comparator;
        ADD_FAILURE() << "loaded " << comparator.library_path().toStdString();
    } catch (const OSError& e) {
        EXPECT_NE(e.message().find(empty.path().toStdString() + "/core/measurementmanager/rodez-"),
                  std::string::npos)
            << e.message();
    }
    // Without this, comparators constructed later in the same run would look in the empty
    // directory.
    set_program_dir(test::build_root());
}

TEST(IVCComparator, ComparesCurvesOfTheirOwnLengthsWithTheNoiseSet) {
    IVCComparator comparator;
    const IVCurve dense = iv_curve(probe_curve(Component::DIODE, 100));
    const IVCurve sparse = iv_curve(probe_curve(Component::DIODE, 20));
    comparator.set_min_ivc(0.3, 0.0005);
    EXPECT_EQ(comparator.compare_ivc(dense, dense), 0.0);
    EXPECT_EQ(comparator.compare_ivc(dense, sparse), 0.0);
    // The first level drops sixfold and the second tenfold. The pair that scored 0 above now
    // differs by 0.04 to 0.05, in either order.
    comparator.set_min_ivc(0.05, 0.00005);
    EXPECT_NEAR(comparator.compare_ivc(dense, sparse), 0.045, 0.005);
    EXPECT_NEAR(comparator.compare_ivc(sparse, dense), 0.045, 0.005);
}

TEST(IVCComparator, ACurveWithUnequalArraysIsRefused) {
    IVCComparator comparator;
    IVCurve broken = iv_curve(probe_curve(Component::OPEN, 20));
    // Shortening only the currents makes the arrays unequal; the curve is then refused as either
    // argument.
    broken.currents.resize(5);
    EXPECT_THROW(comparator.compare_ivc(broken, IVCurve()), ValueError);
    EXPECT_THROW(comparator.compare_ivc(IVCurve(), broken), ValueError);
}

}  // namespace
}  // namespace tarvel::core
