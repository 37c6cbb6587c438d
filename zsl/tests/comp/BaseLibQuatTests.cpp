// The script class Quat (library flag 0x10): rotations, products and
// conversions as scripts see them, with results printed to four places.
#include "ZslcCompileRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The numbers a script printed (brackets dropped, true and false as 1 and
// 0), for comparisons within rounding.
std::vector<double> QuatNumbers(const std::string& p_krText)
{
    std::string sText = p_krText;
    for (char& rcChar : sText) {
        if (rcChar == '[' || rcChar == ']') {
            rcChar = ' ';
        }
    }
    std::istringstream xIn(sText);
    std::vector<double> vfNumbers;
    std::string sToken;
    while (xIn >> sToken) {
        vfNumbers.push_back(sToken == "true" ? 1.0 : (sToken == "false" ? 0.0 : std::stod(sToken)));
    }
    return vfNumbers;
}

void ExpectQuatNumbers(const std::string& p_krPrinted, const std::vector<double>& p_krExpected)
{
    const std::vector<double> vfGot = QuatNumbers(p_krPrinted);
    ASSERT_EQ(vfGot.size(), p_krExpected.size()) << p_krPrinted;
    for (size_t i = 0; i < vfGot.size(); ++i) {
        EXPECT_NEAR(vfGot[i], p_krExpected[i], 0.0005) << "number " << i << " of " << p_krPrinted;
    }
}

std::string RunQuatScript(const std::string& p_krBody)
{
    CCompileRig xRig(true, 0x10);
    const std::string sSource =
        "class CMain\n    export static proc void Main()\n" + p_krBody + "    endproc\nendclass\n";
    if (!xRig.Compile(sSource.c_str())) {
        return "compile: " + xRig.Error();
    }
    std::string sPrinted;
    if (!xRig.RunStatic("CMain", "Main", sPrinted)) {
        return "run failed: " + sPrinted;
    }
    return sPrinted;
}

TEST(BaseLibQuat, RotationTurnsRowVectorsAndBuildsMatrices)
{
    const char* pkBody = R"(
        var Quat qZ;
        qZ = Quat.RotationZ(1.5707963);
        var vec3 vP = {1.0, 0.0, 0.0};
        qZ.VecRotateU(vP);
        SPRINT(vP.ToString() + "\n");
        var vec2 vQ = {1.0, 0.0};
        qZ.VecRotateU(vQ);
        SPRINT(vQ.ToString() + "\n");
        var mat4 mR;
        qZ.ToMat4U(mR);
        RPRINT(mR.Get(0, 1));
        RPRINT(mR.Get(1, 0));
        RPRINT(mR.Get(3, 3));
        var Quat qBack;
        qBack.FromMat4(mR);
        SPRINT(qBack.ToString() + "\n");
        var Quat qLong;
        qLong.SetXYZW(0.0, 0.0, 2.0, 0.0);
        qLong.ToMat4(mR);
        RPRINT(mR.Get(2, 2));
        RPRINT(mR.Get(0, 0));
)";
    ExpectQuatNumbers(RunQuatScript(pkBody), {0, -1, 0, 0, -1, -1, 1, 1, 0, 0, 0.7071, 0.7071, 4, -4});
}

TEST(BaseLibQuat, NormalisingDividesByTheSquaredLength)
{
    const char* pkBody = R"(
        var Quat qA;
        qA.SetXYZW(0.0, 0.0, 0.0, 2.0);
        qA.Normalize();
        SPRINT(qA.ToString() + "\n");
        var Quat qB;
        qB.SetXYZW(1.0, 1.0, 1.0, 1.0);
        SPRINT(qB.GetNormalized().ToString() + "\n");
        var Quat qC;
        qC.SetXYZW(2.0, 4.0, 6.0, 8.0);
        SPRINT((qC / 2.0).ToString() + "\n");
        qC /= 2.0;
        SPRINT(qC.ToString() + "\n");
        RPRINT(qC.AbsSquare());
        RPRINT(qC.Dot(qB));
        var Quat qInv;
        qC.GetInv(qInv);
        SPRINT((qC * qInv).ToString() + "\n");
        SPRINT((qC / qC).ToString() + "\n");
        qC.X() = 7.0;
        RPRINT(qC.GetX());
        RPRINT(qC.W() + 1.0);
)";
    ExpectQuatNumbers(RunQuatScript(pkBody), {0, 0, 0,  0.5, 0.25, 0.25, 0.25, 0.25, 1, 2, 3, 4, 1, 2,
                                              3, 4, 30, 10,  0,    0,    0,    1,    0, 0, 0, 1, 7, 5});
}

TEST(BaseLibQuat, InterpolationAndAngles)
{
    const char* pkBody = R"(
        var Quat qA;
        qA = Quat.RotationX(0.5);
        var Quat qNeg;
        qNeg = qA * -1.0;
        var Quat qS;
        qS = qA;
        qS.Slerp(qNeg, 0.5);
        SPRINT(qS.ToString() + " " + qA.ToString() + "\n");
        var Quat qI;
        var vec3 vAxis;
        var real fAngle;
        fAngle = 9.0;
        qI.ToAxisAngle(vAxis, fAngle);
        SPRINT(vAxis.ToString() + " ");
        RPRINT(fAngle);
        var vec3 vRot = {0.3, 0.5, 0.7};
        qI.FromVec3(vRot);
        qI.ToVec3(vRot);
        SPRINT(vRot.ToString() + "\n");
        var vec3 vZ = {0.0, 0.0, 0.7};
        qI.FromVec3(vZ);
        qI.ToVec3(vZ);
        SPRINT(vZ.ToString() + "\n");
        var vec3 vDir = {0.0, 1.0, 0.0};
        qI.FromDir(vDir);
        BPRINT(qI.IsIdentity());
        var vec3 vX = {1.0, 0.0, 0.0};
        qI.FromDir(vX);
        SPRINT(qI.ToString() + " " + Quat.RotationZ(1.5707963).ToString() + "\n");
        var vec3 vUp = {0.0, 0.0, 3.0};
        qI.FromDir(vUp);
        SPRINT(qI.ToString() + "\n");
)";
    // Slerp between q and -q keeps q; the angles of FromVec3 come back from
    // ToVec3 only when one of them is set.
    ExpectQuatNumbers(RunQuatScript(pkBody),
                      {0.2474, 0,     0,     0.9689, 0.2474, 0,       0,   0.9689, 1,     0, 0,
                       0,      0.556, 0.161, 0.823,  0,      0,       0.7, 1,      0,     0, 0.7071,
                       0.7071, 0,     0,     0.7071, 0.7071, -0.7071, 0,   0,      0.7071});
}

// Rounding can carry w of a unit quaternion just past 1: acos and asin get
// clamped arguments, so no NaN comes out.
TEST(BaseLibQuat, UnitRoundingGivesNoNaN)
{
    const char* pkBody = R"(
        var Quat qW;
        qW.SetXYZW(0.0, 0.0, 0.0, 1.0000001);
        var vec3 vAxis;
        var real fAngle;
        qW.ToAxisAngle(vAxis, fAngle);
        SPRINT(vAxis.ToString() + " ");
        RPRINT(fAngle);
        var Quat qS;
        qS.SetXYZW(0.3, 0.0, 0.0, 1.0000001);
        qS.Scale(0.5);
        SPRINT(qS.ToString() + "\n");
        var vec3 vUp = {0.0, 0.0, 1.0000001};
        qS.FromDir(vUp);
        SPRINT(qS.ToString() + "\n");
)";
    ExpectQuatNumbers(RunQuatScript(pkBody), {1, 0, 0, 0, 0.15, 0, 0, 1, -0.7071, 0, 0, 0.7071});
}

}  // namespace
