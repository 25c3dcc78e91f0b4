#!/usr/bin/perl
# Prints what msgconvert (Debian: libemail-outlook-message-perl) makes of a message file, one field a line,
# each line starting with "F<tab>", for the message reader's tests to compare field by field:
#   subject, from (name, address), to and cc (name, address each), attachment (name, size, MD5),
#   rtf (the decompressed body in hexadecimal), and the same fields of an attached message after
#   "message<tab>begin" up to "message<tab>end".
use strict;
use warnings;
use Email::MIME;
use Email::Address;
use Digest::MD5 qw(md5_hex);
use Encode qw(encode);

my $file = shift or die "usage: msgconvert-fields.pl FILE.msg\n";
open(my $mc, '-|', 'msgconvert', '--outfile', '-', $file) or die "cannot run msgconvert: $!\n";
binmode($mc);
my $text = do { local $/; <$mc> };
close($mc) or die "msgconvert failed on $file\n";

sub line { print join("\t", 'F', map { defined $_ ? $_ : '' } @_), "\n" }

sub addresses {
  my ($field, $value) = @_;
  return unless defined $value && length $value;
  for my $a (Email::Address->parse($value)) {
    line($field, encode('UTF-8', $a->phrase // ''), $a->address);
  }
}

sub fields {
  my ($mime) = @_;
  line('subject', encode('UTF-8', $mime->header_str('Subject') // ''));
  addresses('from', $mime->header_str('From'));
  addresses('to', $mime->header_str('To'));
  addresses('cc', $mime->header_str('Cc'));
  my @parts = $mime->subparts;
  my @walk = @parts ? @parts : ($mime);
  while (my $part = shift @walk) {
    my $type = $part->content_type // '';
    if ($type =~ m{^multipart/}i) { unshift @walk, $part->subparts; next; }
    my $disposition = $part->header('Content-Disposition') // '';
    if ($type =~ m{^message/rfc822}i) {
      line('message', 'begin');
      fields(Email::MIME->new($part->body));
      line('message', 'end');
    } elsif ($disposition =~ /^attachment/i) {
      my $body = $part->body;
      line('attachment', encode('UTF-8', $part->filename // ''), length($body), md5_hex($body));
    } elsif ($type =~ m{^application/rtf}i) {
      my $body = $part->body;
      line('rtf', unpack('H*', $body));
    }
  }
}

fields(Email::MIME->new($text));
