// vantorn-make-shell-docs: run by the build, never installed. Writes what the installed package
// says about `vantorn` beside its --help, from the same tables, so that neither can drift from
// the command as it is:
//   vantorn-make-shell-docs completion OUT    bash completion for vantorn
//   vantorn-make-shell-docs man-commands OUT  help2man include: each subcommand's own help
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "link/port_names.h"

namespace {

std::string Joined(const auto& words) {
  std::string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

// The values an option takes, where they are a list: the dialog's own lists, and the lists the
// option names in its argument ("ko|en").
std::vector<std::string> OptionValues(const OptionRow& option) {
  if (option.name == "--port") return {kPortItems.begin(), kPortItems.end()};
  if (option.name == "--baud") return {kBaudItems.begin(), kBaudItems.end()};
  if (option.name == "--module") return {"bluetooth", "wifi"};
  std::vector<std::string> values;
  const std::string_view argument = option.argument;
  if (argument.find('|') == std::string_view::npos) return values;
  for (size_t start = 0; start <= argument.size();) {
    const size_t bar = std::min(argument.find('|', start), argument.size());
    values.emplace_back(argument.substr(start, bar - start));
    start = bar + 1;
  }
  return values;
}

// The shell's reply for a word that names a file or a folder, or nothing.
std::string_view PathReply(std::string_view argument) {
  if (argument.find("FILE") != std::string_view::npos) {
    return "compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\"))";
  }
  if (argument.find("DIR") != std::string_view::npos) {
    return "compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\"))";
  }
  return {};
}

std::string Completion() {
  std::vector<std::string> names;
  std::vector<std::string> valued;
  std::string valueCases;
  for (const OptionRow& option : OptionTable()) {
    names.emplace_back(option.name);
    if (!option.alias.empty()) names.emplace_back(option.alias);
    if (option.argument.empty()) continue;
    valued.emplace_back(option.name);
    std::string reply(PathReply(option.argument));
    if (const std::vector<std::string> values = OptionValues(option); !values.empty()) {
      reply = "COMPREPLY=($(compgen -W \"" + Joined(values) + "\" -- \"$cur\"))";
    }
    valueCases += "    " + std::string(option.name) + ") " + reply + (reply.empty() ? "" : "; ") +
                  "return ;;\n";
  }
  std::vector<std::string> commands;
  std::string commandCases;
  for (const Command& command : Commands()) {
    commands.emplace_back(command.name);
    const std::string_view reply = PathReply(command.arguments);
    if (!reply.empty())
      commandCases += "    " + std::string(command.name) + ") " + std::string(reply) + " ;;\n";
  }

  return "# bash completion for vantorn, written by the build from the command's tables of\n"
         "# subcommands and options: generated, do not edit.\n"
         "_vantorn() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} option=\"\"\n"
         "  COMPREPLY=()\n"
         "  # bash splits --name=value at '=' into three words.\n"
         "  if [[ $cur == \"=\" ]]; then\n"
         "    option=$prev cur=\"\"\n"
         "  elif [[ $prev == \"=\" ]] && ((COMP_CWORD >= 2)); then\n"
         "    option=${COMP_WORDS[COMP_CWORD-2]}\n"
         "  elif [[ \" " +
         Joined(valued) +
         " \" == *\" $prev \"* ]]; then\n"
         "    option=$prev\n"
         "  fi\n"
         "  case $option in\n" +
         valueCases +
         "  esac\n"
         "  # The command is the first word that is neither an option nor an option's value.\n"
         "  local i word command=\"\"\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if [[ $word == \"=\" ]]; then\n"
         "      ((i++))\n"
         "    elif [[ \" " +
         Joined(valued) +
         " \" == *\" $word \"* ]]; then\n"
         "      [[ ${COMP_WORDS[i+1]} == \"=\" ]] || ((i++))\n"
         "    elif [[ $word != -* ]]; then\n"
         "      command=$word\n"
         "      break\n"
         "    fi\n"
         "  done\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"" +
         Joined(names) +
         "\" -- \"$cur\"))\n"
         "  elif [[ -z $command ]]; then\n"
         "    COMPREPLY=($(compgen -W \"" +
         Joined(commands) +
         "\" -- \"$cur\"))\n"
         "  else\n"
         "    case $command in\n" +
         commandCases +
         "    esac\n"
         "  fi\n"
         "}\n"
         "complete -F _vantorn vantorn\n";
}

// Text as roff reads it: no request at a line's start, a backslash as itself, '-' as a minus so
// that options can be searched for and copied.
std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

std::string ManCommands() {
  std::string page = "[COMMANDS]\n'\\\" Generated by the build from the subcommand table.\n";
  for (const Command& command : Commands()) {
    page += ".TP\n\\fB" + Roff(command.name) + "\\fR";
    if (!command.arguments.empty()) page += " \\fI" + Roff(command.arguments) + "\\fR";
    // The exit statuses close each command's help on a line of their own.
    std::string details = Roff(command.details);
    if (const size_t at = details.find("\nExit status:"); at != std::string::npos) {
      details.insert(at + 1, ".br\n");
    }
    page += "\n" + details;
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string_view, std::string (*)()> kinds{{"completion", Completion},
                                                            {"man-commands", ManCommands}};
  const auto kind = argc == 3 ? kinds.find(argv[1]) : kinds.end();
  if (kind == kinds.end()) {
    (void)std::fprintf(stderr, "usage: vantorn-make-shell-docs completion|man-commands OUT\n");
    return 2;
  }
  std::ofstream out(argv[2]);
  out << kind->second();
  out.close();
  if (!out) {
    (void)std::fprintf(stderr, "vantorn-make-shell-docs: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
