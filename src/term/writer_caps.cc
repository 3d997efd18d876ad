/*
 * Copies the loaded terminal's capabilities into one struct, so that later readers need no further
 * database lookups. A table pairs each string field with its terminfo name and one loop fills
 * them; the flags and the colour count follow. The terminal's entry must already be loaded when
 * this runs.
 */
#include "term/writer_caps.h"

#include <algorithm>

#include "term/terminfo.h"

namespace kivo {

TermCaps TermCaps::from_terminfo() {
  TermCaps c;
  struct Named {
    std::string TermCaps::*field;
    const char* name;
  };
  // Pointers to members let one loop fill every string field. A new string capability needs a row
  // here as well as its field, or it stays empty as if the terminal lacked it.
  static const Named kStrings[] = {
      {&TermCaps::cup, "cup"},     {&TermCaps::hpa, "hpa"},     {&TermCaps::vpa, "vpa"},
      {&TermCaps::home, "home"},   {&TermCaps::cr, "cr"},       {&TermCaps::cub1, "cub1"},
      {&TermCaps::cuf1, "cuf1"},   {&TermCaps::cuu1, "cuu1"},   {&TermCaps::cud1, "cud1"},
      {&TermCaps::cub, "cub"},     {&TermCaps::cuf, "cuf"},     {&TermCaps::cuu, "cuu"},
      {&TermCaps::cud, "cud"},     {&TermCaps::clear, "clear"}, {&TermCaps::el, "el"},
      {&TermCaps::csr, "csr"},     {&TermCaps::ind, "ind"},     {&TermCaps::indn, "indn"},
      {&TermCaps::ri, "ri"},       {&TermCaps::rin, "rin"},     {&TermCaps::il, "il"},
      {&TermCaps::il1, "il1"},     {&TermCaps::dl, "dl"},       {&TermCaps::dl1, "dl1"},
      {&TermCaps::ich, "ich"},     {&TermCaps::ich1, "ich1"},   {&TermCaps::dch, "dch"},
      {&TermCaps::dch1, "dch1"},   {&TermCaps::smglp, "smglp"}, {&TermCaps::smgrp, "smgrp"},
      {&TermCaps::smglr, "smglr"}, {&TermCaps::mgc, "mgc"},     {&TermCaps::sgr0, "sgr0"},
      {&TermCaps::setaf, "setaf"}, {&TermCaps::setab, "setab"}, {&TermCaps::op, "op"},
      {&TermCaps::bold, "bold"},   {&TermCaps::smul, "smul"},   {&TermCaps::rmul, "rmul"},
      {&TermCaps::blink, "blink"}, {&TermCaps::rev, "rev"},     {&TermCaps::civis, "civis"},
      {&TermCaps::cnorm, "cnorm"}, {&TermCaps::ss, "Ss"},       {&TermCaps::smcup, "smcup"},
      {&TermCaps::rmcup, "rmcup"}, {&TermCaps::rmam, "rmam"},   {&TermCaps::smam, "smam"},
  };
  for (const Named& n : kStrings) c.*n.field = terminfo_string(n.name);
  c.am = terminfo_flag("am");
  c.xenl = terminfo_flag("xenl");
  c.bce = terminfo_flag("bce");
  c.msgr = terminfo_flag("msgr");
  // An absent count comes back as -1 and is stored as 0, which cell_style, taking fewer than 8
  // colours as monochrome, turns into bold, underline and reverse.
  c.colours = std::max(0, terminfo_number("colors"));
  return c;
}

}  // namespace kivo
