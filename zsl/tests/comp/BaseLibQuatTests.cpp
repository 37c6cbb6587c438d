// Quat as scripts see it (library flag 0x10): the row-vector rotation, the
// squared-length normalisation, division, slerp's shorter way, axis-angle
// of the identity, angle round trips, directions, the component references,
// and a quaternion's 16 bytes through CArc beside an int and a string.
#include "ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "yem/yQuat.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The numbers a script printed (brackets dropped, true and false as 1 and
// 0), for comparisons within rounding.
std::vector<double> QuatNumbers(const std::string& p_krText)
{
    // Each bracket becomes a space in this copy, so "[0 0 0 0.5]" splits at whitespace into the
    // four tokens 0, 0, 0 and 0.5.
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
        // stod throws on a token that does not start with a number, so an error text in place of
        // output ends the test with an exception. It does accept "nan", which then fails the
        // EXPECT_NEAR comparison.
        vfNumbers.push_back(sToken == "true" ? 1.0 : (sToken == "false" ? 0.0 : std::stod(sToken)));
    }
    return vfNumbers;
}

void ExpectQuatNumbers(const std::string& p_krPrinted, const std::vector<double>& p_krExpected)
{
    const std::vector<double> vfGot = QuatNumbers(p_krPrinted);
    // The counts must agree before the loop, which indexes p_krExpected by the size of vfGot. A
    // failing ASSERT_EQ returns from this helper only; the calling test carries on.
    ASSERT_EQ(vfGot.size(), p_krExpected.size()) << p_krPrinted;
    for (size_t i = 0; i < vfGot.size(); ++i) {
        // The tolerance lets expected values be written short: sin(pi/4) = 0.707107 passes as
        // 0.7071.
        EXPECT_NEAR(vfGot[i], p_krExpected[i], 0.0005) << "number " << i << " of " << p_krPrinted;
    }
}

// p_krBody holds bare statements, without a class or a Main around them. The result is the text
// they printed.
std::string RunQuatScript(const std::string& p_krBody)
{
    return RunMainBody(p_krBody, 0x10);
}

// Compares the printed text exactly, so where rounding would show, the script does the tolerance
// check itself and prints only true or false.
TEST(BaseLibQuat, FormulasAsScriptsSeeThem)
{
    // Two cases need a word. A fresh Quat is the identity, so w starts at 1 and qA.W() += 1.0
    // prints 2. The angles (0.3, 0.5, 0.7) come back near (0.556, 0.161, 0.823); a squared
    // distance below 0.000001 means they are within 0.001 of it.
    const struct
    {
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"var Quat qR = Quat.RotationZ(1.5707963); var vec3 vP; vP.SetXYZ(1.0, 0.0, 0.0); qR.VecRotateU(vP);"
         "RPRINT(vP.GetX()); RPRINT(vP.GetY()); var mat4 mM; qR.ToMat4U(mM); RPRINT(mM.Get(0, 1));",
         "0.000000 \n-1.000000 \n-1.000000 \n"},
        {"var Quat qA; qA.SetXYZW(0.0, 0.0, 0.0, 2.0); qA.Normalize(); SPRINT(qA.ToString() + \"\\n\");"
         "qA.SetXYZW(1.0, 1.0, 1.0, 1.0); SPRINT(qA.GetNormalized().ToString() + \"\\n\");",
         "[0 0 0 0.5]\n[0.25 0.25 0.25 0.25]\n"},
        {"var Quat qA; qA.SetXYZW(2.0, 4.0, 6.0, 8.0); SPRINT((qA / 2.0).ToString() + \"\\n\"); qA /= 2.0;"
         "SPRINT(qA.ToString() + \"\\n\");",
         "[1 2 3 4]\n[1 2 3 4]\n"},
        {"var Quat qA = Quat.RotationX(0.5); var Quat qB; qB = qA * -1.0; qA.Slerp(qB, 0.3);"
         "BPRINT(qA == Quat.RotationX(0.5)); qB = qA; qA.Slerp(qB, 0.7); BPRINT(qA == qB);",
         "true \ntrue \n"},
        {"var Quat qA; var vec3 vAxis; var real fAngle; qA.ToAxisAngle(vAxis, fAngle);"
         "SPRINT(vAxis.ToString() + \"\\n\"); RPRINT(fAngle);",
         "[1 0 0]\n0.000000 \n"},
        {"var Quat qA; var vec3 vR; vR.SetXYZ(0.3, 0.5, 0.7); qA.FromVec3(vR); qA.ToVec3(vR);"
         "var vec3 vE = {0.556, 0.161, 0.823}; vE -= vR; BPRINT(vE.AbsSquare() < 0.000001);"
         "vR.SetXYZ(0.0, 0.0, 0.7); qA.FromVec3(vR); qA.ToVec3(vR); vE.SetXYZ(0.0, 0.0, 0.7); vE -= vR;"
         "BPRINT(vE.AbsSquare() < 0.0000001);",
         "true \ntrue \n"},
        {"var Quat qA; var vec3 vD; vD.SetXYZ(0.0, 1.0, 0.0); qA.FromDir(vD); BPRINT(qA.IsIdentity());"
         "vD.SetXYZ(1.0, 0.0, 0.0); qA.FromDir(vD); SPRINT(qA.ToString() + \"\\n\");",
         "true \n[0 0 0.7071 0.7071]\n"},
        {"var Quat qA; qA.X() = 2.0; qA.W() += 1.0; RPRINT(qA.GetX()); RPRINT(qA.W());", "2.000000 \n2.000000 \n"},
        {"var Quat qA = Quat.RotationY(0.4); var Quat qB = qA; qA.RotateX(0.9); qA.RotateX(-0.9);"
         "BPRINT((qA - qB).Abs() < 0.00001);",
         "true \n"},
    };
    for (const auto& krCase : kaxCases) {
        // Puts the script body into a failure message, since the cases share one EXPECT_EQ.
        SCOPED_TRACE(krCase.m_pkBody);
        EXPECT_EQ(RunQuatScript(krCase.m_pkBody), krCase.m_pkPrinted);
    }
}

// The script's routine writes an int, a string and the quaternion handed
// in, then reads them back; the bytes are checked here.
TEST(BaseLibQuat, ArchivedBesideAnIntAndAString)
{
    tltest::CTempDir xDir("zslquatarc");
    const std::string sRoot = xDir.Path().generic_string();
    // The temporary directory serves as a script root while the script opens its archive there
    // under the full path in sName.
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    const std::string sName = "\"" + sRoot + "/q.arc\"";
    // Transfer serves both directions: whether << writes or reads depends on how the archive was
    // opened, so the order of fields cannot differ between the two. The variables are reset in
    // between, so the values printed at the end can only come from the file.
    const std::string sSource = R"(
class CMain
    export static proc void Transfer(ref CArc xA, ref int iV, ref string sV, ref Quat qV)
        xA << iV;
        xA << sV;
        xA << qV;
    endproc
    export static proc void Main()
        var CArc xA;
        var int iV = 9;
        var string sV = "abc";
        var Quat qV;
        qV.SetXYZW(1.0, 2.0, 3.0, 4.0);
        BPRINT(xA.OpenWrite()" + sName +
                                R"());
        Transfer(xA, iV, sV, qV);
        xA.Close();
        iV = 0;
        sV = "";
        qV.SetIdentity();
        BPRINT(xA.OpenRead()" + sName +
                                R"());
        Transfer(xA, iV, sV, qV);
        IPRINT(iV);
        SPRINT(sV + " " + qV.ToString() + "\n");
    endproc
endclass
)";
    const std::string sPrinted = RunScriptMain(sSource, 0x10);
    // The roots are cleared before the checks, because the ASSERT_TRUE below may leave the test
    // early and later tests must not see this directory.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(sPrinted, "true \ntrue \n9 \nabc [1 2 3 4]\n");

    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead((sRoot + "/q.arc").c_str()));
    // One byte more than the expected content, so that a read of exactly 28 bytes also shows that
    // nothing follows the quaternion.
    uint8_t aiBytes[4 + 4 + 4 + 16 + 1] = {};
    EXPECT_EQ(xArc.DoData(aiBytes, sizeof aiBytes), 4u + 4u + 4u + 16u);
    // The int 9 is stored low byte first. The string follows as a four-byte length of 4, which
    // counts the closing zero, and then its characters with that zero.
    const uint8_t aiExpected[] = {9, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_TRUE(std::equal(aiExpected, aiExpected + sizeof aiExpected, aiBytes));
    Quat xRead;
    // The quaternion starts at 4 + 4 + 4 = 12. Its y and w, 2 and 4, show that the components lie
    // in the file in the order x, y, z, w.
    std::memcpy(&xRead, aiBytes + 12, sizeof xRead);
    EXPECT_EQ(xRead.y, 2.0f);
    EXPECT_EQ(xRead.w, 4.0f);
}

// Checks the direction of rotation on a vec3, a vec2 and a matrix, then the way back from the
// matrix to a quaternion.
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
    // The last two numbers come from qLong = (0, 0, 2, 0). ToMat4 does not bring it to unit
    // length, so the diagonal carries the squared length: z*z = 4 at (2, 2) and -z*z = -4 at (0,
    // 0).
    ExpectQuatNumbers(RunQuatScript(pkBody), {0, -1, 0, 0, -1, -1, 1, 1, 0, 0, 0.7071, 0.7071, 4, -4});
}

// (0, 0, 0, 2) has squared length 4, so w becomes 2 / 4 = 0.5 and not 1. (1, 1, 1, 1) likewise
// gives 0.25 in each component.
TEST(BaseLibQuat, NormalisingDividesByTheSquaredLength)
{
    // GetNormalized leaves qB as it was, which the later Dot relies on: (1, 2, 3, 4) with (1, 1,
    // 1, 1) gives 10. AbsSquare of the halved qC is 1 + 4 + 9 + 16 = 30.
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
    // fAngle starts at 9 so that the printed 0 proves ToAxisAngle wrote it. FromDir turns from +y:
    // (0, 1, 0) gives the identity, and (1, 0, 0) the same quaternion as RotationZ of a quarter
    // turn. The vector (0, 0, 3) shows that the direction need not have unit length.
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
    // 1.0000001 is kept as the next float above 1, so w and the z of vUp lie just outside the
    // range that acos and asin accept.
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
    // With the angle clamped to 0, Scale(0.5) still halves x from 0.3 to 0.15 while w prints as 1.
    // A NaN anywhere would fail the comparison.
    ExpectQuatNumbers(RunQuatScript(pkBody), {1, 0, 0, 0, 0.15, 0, 0, 1, -0.7071, 0, 0, 0.7071});
}

}  // namespace
