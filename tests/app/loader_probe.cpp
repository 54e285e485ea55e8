// A stand-in for the update loader: writes the arguments it was started with,
// each ended by a NUL byte, into "loader-arguments" in the folder of its first
// argument (the temporary folder it is given), then ends with exit code 0.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
  if (argc < 2)
    return 100;
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  std::FILE* out = std::fopen((folder + "loader-arguments").c_str(), "wb");
  if (!out)
    return 101;
  for (int i = 1; i < argc; ++i)
    std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  std::fclose(out);
  return 0;
}
