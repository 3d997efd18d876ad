# bash completion for kivo: its options, and the names of files (after
# "--" only names). Installed as share/bash-completion/completions/kivo.

_kivo() {
  local cur=${COMP_WORDS[COMP_CWORD]} i
  local options=1
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && options=0
  done
  COMPREPLY=()
  if ((options)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-f --follow -h --help --version --lines= --' -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

complete -o filenames -F _kivo kivo
