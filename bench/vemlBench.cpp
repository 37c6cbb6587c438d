// The help markup parser on 200 KB of help documents against one pass that
// counts tags and lines of the same text; and the tooltip table loaded from
// its valid cache against a rebuild from the same documents.
#include "benchHarness.h"
#include "clnGui/clnTooltipTable.h"
#include "wefa/wefaVemlParser.h"
#include "yem/yStartUp.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

// Builds synthetic help markup, then times two things with it. The first comparison parses the
// text in memory and sets that against a plain scan of the same characters. The second writes the
// text into a small data tree under the temp folder and times the tooltip table loading it, with
// the cache file left in place or removed first. The tree and one untimed load must come before
// the second comparison, and the tree is deleted at the end.
constexpr int kiVemlBenchRounds = 7;
constexpr size_t kiVemlBenchBytes = 200 * 1024;

// Appends whole chapter blocks until the size is reached, so the result runs past p_iBytes by less
// than one block and no tag is cut in half. The number in c0, t0, c1, t1 and so on keeps names
// unique within one text. A shorter text repeats the opening blocks of a longer one, names
// included.
std::string VemlBenchText(size_t p_iBytes)
{
    std::string sText = "\\{document Bench Help}\\{custom warn color red}\r\n";
    for (int i = 0; sText.size() < p_iBytes; ++i) {
        const std::string sN = std::to_string(i);
        sText += "\\{chapter -name c" + sN + " Chapter " + sN + "}\r\nSome words about it, see \\{ref c" + sN +
                 "}here\\{/ref}. More\r\n\\{section Part " + sN +
                 "}\\{list}\r\n- one item\r\n- two \\{i}items\\{/i}\r\n"
                 "\\{/list}\\{helpitem -name t" +
                 sN + " Topic " + sN + " -nodisplay}\\{tooltipshort}Short" +
                 "\\{/tooltipshort}\\{tooltipmedium} and \\{warn}medium\\{/warn}.\\{/tooltipmedium}\\{/helpitem}\r\n";
    }
    return sText;
}

// The reference: one pass that counts tags and lines.
long long VemlBenchCount(const std::string& p_krText)
{
    long long iTags = 0;
    long long iLines = 1;
    for (size_t i = 0; i < p_krText.size(); ++i) {
        // The bound check comes before the look-ahead, so a backslash as the last character is not
        // counted and nothing past it is read.
        iTags += p_krText[i] == '\\' && i + 1 < p_krText.size() && p_krText[i + 1] == '{' ? 1 : 0;
        // Only the carriage return counts, so a "\r\n" pair is one line.
        iLines += p_krText[i] == '\r' ? 1 : 0;
    }
    // Folds both counts into one value to keep: 2 tags and 3 lines give 2003. Past 999 lines the
    // two parts overlap, so it is no use as a readout.
    return iTags * 1000 + iLines;
}

void VemlBenchWrite(const std::filesystem::path& p_krPath, const std::string& p_krText)
{
    std::filesystem::create_directories(p_krPath.parent_path());
    // Binary mode keeps the "\r\n" pairs as they are on every platform. The temporary stream
    // closes at the end of the statement, so the file is complete before anyone loads it.
    std::ofstream(p_krPath, std::ios::binary) << p_krText;
}

}  // namespace

int main()
{
    YStartUp();
    const std::string sText = VemlBenchText(kiVemlBenchBytes);
    bench::Report(
        "Parse 200 KB help markup", "count tags+lines", kiVemlBenchRounds,
        [&] {
            Weve::CVemlParser xParser;
            // The pointer owns the parsed document, so freeing it is part of the timed work.
            std::unique_ptr<Weve::CVemlDocument> pxDoc(xParser.Parse(sText.c_str()));
            bench::Keep(static_cast<long long>(pxDoc->GetHeadings().size()));
        },
        [&] { bench::Keep(VemlBenchCount(sText)); });

    const std::filesystem::path xRoot = std::filesystem::temp_directory_path() / "tl_veml_bench";
    const std::filesystem::path xHelp = xRoot / "Data/Base/Texts/Help";
    VemlBenchWrite(xHelp / "index.txt", "Index {\r\n\thelpfile = 'a.veml'\r\n\thelpfile = 'b.veml'\r\n}\r\n");
    VemlBenchWrite(xHelp / "a.veml", sText);
    VemlBenchWrite(xHelp / "b.veml", VemlBenchText(kiVemlBenchBytes / 2));
    std::filesystem::create_directories(xRoot / "cache");
    cln::CTooltipTable xTable;
    xTable.SetDataRoot(xRoot.generic_string().c_str());
    xTable.SetCacheFolder((xRoot.generic_string() + "/cache/").c_str());
    const std::filesystem::path xCache = xRoot / "cache" / cln::CTooltipTable::kpkCacheFile;
    // Untimed: nothing else here produces the cache file that the first timed side relies on.
    xTable.LoadHelp();
    bench::Report(
        "LoadHelp from its cache", "rebuild", kiVemlBenchRounds,
        [&] {
            xTable.LoadHelp();
            // A load that missed the cache adds 1000000, so the kept value differs from a cached
            // load with the same records.
            bench::Keep(static_cast<long long>(xTable.GetRecords().size()) +
                        (xTable.LastLoadUsedCache() ? 0 : 1000000));
        },
        [&] {
            std::error_code xError;
            // With the error code overload a cache file that is already gone does not throw.
            std::filesystem::remove(xCache, xError);
            xTable.LoadHelp();
            bench::Keep(static_cast<long long>(xTable.GetRecords().size()));
        });
    std::error_code xError;
    std::filesystem::remove_all(xRoot, xError);
    return 0;
}
