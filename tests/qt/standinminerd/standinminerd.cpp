// Stand-in for the external pool miner: plays a scenario so that the mining page can be tested
// against a real child process. The scenario file is named in the environment variable
// SOLVENAR_MINERD_SCENARIO; each of its lines is one step ('#' starts a comment line):
//   argv FILE     writes every argument, the program name first, one per line, to FILE
//   print TEXT    writes TEXT and a line feed to standard output
//   write TEXT    writes TEXT alone to standard output (half a line)
//   stderr TEXT   writes TEXT and a line feed to standard error
//   sleep MS      waits MS milliseconds
//   waitfor FILE  waits until FILE exists (exits with 4 after 30 seconds)
//   exit CODE     exits with CODE
//   wait          waits to be killed (exits with 5 after 60 seconds or when orphaned)
// TEXT takes the escapes \r, \n, \t, \0 and \\. Every write goes out at once, unbuffered. The
// end of the scenario exits with 0; a missing or unreadable scenario exits with 2.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        default: out += text[i]; break;
        }
    }
    return out;
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::exit(6); // the reader is gone
        done += static_cast<size_t>(n);
    }
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

int main(int argc, char** argv)
{
    const char* scenarioPath = std::getenv("SOLVENAR_MINERD_SCENARIO");
    if (!scenarioPath) {
        std::cerr << "minerd stand-in: SOLVENAR_MINERD_SCENARIO is not set\n";
        return 2;
    }
    std::ifstream scenario(scenarioPath);
    if (!scenario) {
        std::cerr << "minerd stand-in: cannot read " << scenarioPath << "\n";
        return 2;
    }

    const pid_t parent = ::getppid();
    std::string step;
    while (std::getline(scenario, step)) {
        if (step.empty() || step[0] == '#') continue;
        const size_t blank = step.find(' ');
        const std::string command = step.substr(0, blank);
        const std::string argument = blank == std::string::npos ? std::string() : step.substr(blank + 1);

        if (command == "argv") {
            std::ofstream out(argument, std::ios::trunc);
            for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
        } else if (command == "print") {
            WriteAll(1, Unescape(argument) + "\n");
        } else if (command == "write") {
            WriteAll(1, Unescape(argument));
        } else if (command == "stderr") {
            WriteAll(2, Unescape(argument) + "\n");
        } else if (command == "sleep") {
            Sleep(std::atoi(argument.c_str()));
        } else if (command == "waitfor") {
            for (int waited = 0; !Exists(argument); waited += 10) {
                if (waited >= 30000) return 4;
                Sleep(10);
            }
        } else if (command == "exit") {
            return std::atoi(argument.c_str());
        } else if (command == "wait") {
            for (int waited = 0; waited < 60000 && ::getppid() == parent; waited += 10) Sleep(10);
            return 5;
        } else {
            std::cerr << "minerd stand-in: unknown step " << command << "\n";
            return 2;
        }
    }
    return 0;
}
