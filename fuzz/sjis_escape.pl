#!/usr/bin/perl
# A copy of a source whose Japanese texts are Shift-JIS \x escapes, for clang, which cannot make
# Shift-JIS literals itself (g++ builds the game with -fexec-charset=CP932; this gives the same
# bytes). Each run of non-ASCII characters becomes the escapes of its CP932 bytes; a hex digit
# right after it starts a literal of its own ("" between), so that it stays a character.
# Runs in comments are turned too, which does them no harm.
use strict;
use warnings;
use Encode qw(encode);

my ($in, $out) = @ARGV;
die "usage: sjis_escape.pl IN OUT\n" unless defined $out;
open(my $src, '<:encoding(UTF-8)', $in) or die "$in: $!\n";
my $text = do { local $/; <$src> };
close $src;
$text =~ s{([^\x00-\x7F]+)([0-9A-Fa-f]?)}{
  my ($run, $next) = ($1, $2);
  join('', map { sprintf('\\x%02X', ord) } split(//, encode('cp932', $run))) . ($next eq '' ? '' : "\"\"$next")
}ge;
open(my $dst, '>', "$out.tmp") or die "$out: $!\n";
print $dst $text;
close $dst or die "$out: $!\n";
rename("$out.tmp", $out) or die "$out: $!\n";
