# bash completion for rorovidu. The options come from the program's own help for the command,
# so they are always those of the installed version.

_rorovidu() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="encode settings info unwrap help"
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help -h --version -V" -- "$current")
    return
  fi
  local command=${COMP_WORDS[1]}
  case $previous in
    -o | --output | --picture)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return
      ;;
    --config-dir)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -d -- "$current")
      return
      ;;
    -b | --bitrate | -m | --min-bitrate | -M | --max-bitrate)
      mapfile -t COMPREPLY < <(compgen -W "-1 48 64 80 96 112 128 160 192 224 256 288 320 352" \
        -- "$current")
      return
      ;;
    -q | --quality | -j | --jobs | --lowpass | --test-signal | --resample | --input-charset | \
      -t | --title | -a | --artist | -l | --album | -d | --date | -N | --tracknum | -G | \
      --genre | --track | -c | --comment | -s | --serial | -n | --names | -X | --name-remove | -P | \
      --name-replace | -C | --raw-chan | -R | --raw-rate)
      return # a value of the user's own
      ;;
    -B | --raw-bits)
      mapfile -t COMPREPLY < <(compgen -W "8 16 24 32" -- "$current")
      return
      ;;
    --raw-endianness)
      mapfile -t COMPREPLY < <(compgen -W "0 1" -- "$current")
      return
      ;;
  esac
  if [[ $command == help ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$current")
  elif [[ $current == -* ]]; then
    local options
    options=$("${COMP_WORDS[0]}" help "$command" 2>/dev/null |
      grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
  else
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
  fi
}

complete -F _rorovidu rorovidu
