#!/usr/bin/perl
# Writes the message files of this folder that pin special cases, with OLE::Storage_Lite
# (Debian: libole-storage-lite-perl):   perl make-special.pl OUTPUT_FOLDER
# Property streams and the properties stream follow the message file format: a stream
# "__substg1.0_IIIITTTT" per variable-size property, and 16-byte entries (type, id, flags, value)
# after a header of 32 bytes (message), 24 bytes (attached message) or 8 bytes (recipient, attachment).
use strict;
use warnings;
use OLE::Storage_Lite;
use Encode qw(encode);

my $out = shift or die "usage: perl make-special.pl OUTPUT_FOLDER\n";

sub ucs { return encode('UTF-16LE', shift) }
sub stream { my ($name, $data) = @_; return OLE::Storage_Lite::PPS::File->new(ucs($name), $data) }
sub storage { my ($name, @children) = @_; return OLE::Storage_Lite::PPS::Dir->new(ucs($name), undef, undef, [@children]) }
sub unicode { my ($tag, $text) = @_; return stream("__substg1.0_${tag}001F", encode('UTF-16LE', $text)) }
sub ansi { my ($tag, $bytes) = @_; return stream("__substg1.0_${tag}001E", $bytes) }
sub binary { my ($tag, $bytes) = @_; return stream("__substg1.0_${tag}0102", $bytes) }

# FILETIME ticks of a UTC calendar time (years before 1970 included).
sub filetime {
  my ($y, $mo, $d, $h, $mi, $s) = @_;
  my $days = 0;
  for my $year (1601 .. $y - 1) { $days += (($year % 4 == 0 && $year % 100 != 0) || $year % 400 == 0) ? 366 : 365 }
  my @month = (31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31);
  $month[1] = 29 if (($y % 4 == 0 && $y % 100 != 0) || $y % 400 == 0);
  $days += $month[$_] for 0 .. $mo - 2;
  $days += $d - 1;
  return ((($days * 24 + $h) * 60 + $mi) * 60 + $s) * 10_000_000;
}
sub entry_time { my ($id, $ticks) = @_; return pack('vvVQ<', 0x0040, $id, 6, $ticks) }
sub entry_long { my ($id, $value) = @_; return pack('vvVVV', 0x0003, $id, 6, $value, 0) }
sub properties {
  my ($header, @entries) = @_;
  return stream('__properties_version1.0', ("\0" x $header) . join('', @entries));
}
sub recipient {
  my ($index, $type, @streams) = @_;
  return storage(sprintf('__recip_version1.0_#%08X', $index), properties(8, entry_long(0x0C15, $type)), @streams);
}
sub attachment {
  my ($index, @streams) = @_;
  return storage(sprintf('__attach_version1.0_#%08X', $index), properties(8, entry_long(0x0E21, $index)), @streams);
}
sub file_attachment {
  my ($index, $name, $data) = @_;
  return attachment($index, unicode('3001', $name), unicode('3707', $name), unicode('3704', $name), binary('3701', $data));
}
sub save {
  my ($name, @children) = @_;
  OLE::Storage_Lite::PPS::Root->new(undef, undef, [@children])->save("$out/$name") or die "cannot write $name\n";
  print "wrote $name\n";
}
my $sent = filetime(2020, 12, 15, 15, 30, 0);
my $note = "IPM.Note";

# Several sender-address properties: an Exchange path (not an address), the address, the SMTP address and
# a second form that is no address; recipients whose type comes from their properties stream only; an
# 8-bit display name with a byte that is not UTF-8.
save('perl-senders.msg',
  properties(32, entry_time(0x0039, $sent)),
  unicode('001A', $note), unicode('0037', 'Status update'), unicode('1000', "Status: all green.\r\n"),
  unicode('0C1A', 'Grace Sender'),
  unicode('0C1F', '/O=EXAMPLE/OU=EXCHANGE/CN=RECIPIENTS/CN=GRACE'),
  unicode('3003', 'grace@old.example.com'), unicode('39FE', 'grace@example.com'),
  unicode('403E', 'Grace at example'),
  ansi('3001', "Caf\xE9 list"),
  unicode('0E04', 'Henry To'), unicode('0E03', 'Iris Copy'),
  recipient(0, 1, unicode('3001', 'Henry To'), unicode('3002', 'SMTP'), unicode('39FE', 'henry@example.com')),
  recipient(1, 2, unicode('3001', 'Iris Copy'), unicode('3002', 'SMTP'), unicode('3003', 'iris@example.com')));

# A submission id as the only date.
save('perl-submission.msg',
  properties(32),
  unicode('001A', $note), unicode('0037', 'Submitted'), unicode('1000', "Sent without a date property.\r\n"),
  unicode('0C1A', 'Jack Sender'), unicode('0C1F', 'jack@example.com'),
  binary('0047', "c=US;a= ;p=Example;l=MAILHOST-201215103000Z-4321\0"),
  unicode('0E04', 'Kate'),
  recipient(0, 1, unicode('3001', 'Kate'), unicode('3002', 'SMTP'), unicode('3003', 'kate@example.org')));

# Transport headers as the only date: the last date in the headers counts.
save('perl-headers.msg',
  properties(32),
  unicode('001A', $note), unicode('0037', 'Headers only'), unicode('1000', "Dated by its headers.\r\n"),
  unicode('0C1A', 'Liam Sender'), unicode('0C1F', 'liam@example.com'),
  unicode('007D', "Received: from mx.example.com by mail.example.org; 14 Dec 2020 09:00:00 +0000\r\n" .
    "Date: Tue, 15 Dec 2020 10:30:00 +0100\r\nFrom: Liam Sender <liam\@example.com>\r\n" .
    "Subject: Headers only\r\n"),
  unicode('0E04', 'Mia'),
  recipient(0, 1, unicode('3001', 'Mia'), unicode('3002', 'SMTP'), unicode('3003', 'mia@example.org')));

# An attached message (with an attachment of its own), a message file attached as a file, and a file.
my $inner = storage('__substg1.0_3701000D',
  properties(24, entry_time(0x0039, filetime(2020, 12, 14, 9, 0, 0))),
  unicode('001A', $note), unicode('0037', 'Inner message'), unicode('1000', "The forwarded text.\r\n"),
  unicode('0C1A', 'Nora Inner'), unicode('0C1F', 'nora@example.com'), unicode('0E04', 'Oscar'),
  recipient(0, 1, unicode('3001', 'Oscar'), unicode('3002', 'SMTP'), unicode('3003', 'oscar@example.com')),
  file_attachment(0, 'inner.txt', "Attached to the attached message.\r\n"));
open(my $plain, '<:raw', "$out/oxmsg-plain.msg") or die "oxmsg-plain.msg is needed first\n";
my $plainBytes = do { local $/; <$plain> };
close($plain);
save('perl-embedded.msg',
  properties(32, entry_time(0x0039, $sent)),
  unicode('001A', $note), unicode('0037', 'Forwarding two messages'), unicode('1000', "See the attachments.\r\n"),
  unicode('0C1A', 'Paul Sender'), unicode('0C1F', 'paul@example.com'), unicode('0E04', 'Quinn'),
  recipient(0, 1, unicode('3001', 'Quinn'), unicode('3002', 'SMTP'), unicode('3003', 'quinn@example.org')),
  attachment(0, unicode('3001', 'Inner message'), $inner),
  file_attachment(1, 'forwarded.msg', $plainBytes),
  file_attachment(2, 'note.txt', "A plain note.\r\n"));

# A send date before 1970.
save('perl-pre1970.msg',
  properties(32, entry_time(0x0039, filetime(1965, 6, 1, 12, 0, 0))),
  unicode('001A', $note), unicode('0037', 'An old message'), unicode('1000', "Written long ago.\r\n"),
  unicode('0C1A', 'Rita Sender'), unicode('0C1F', 'rita@example.com'), unicode('0E04', 'Sam'),
  recipient(0, 1, unicode('3001', 'Sam'), unicode('3002', 'SMTP'), unicode('3003', 'sam@example.org')),
  file_attachment(0, 'old.txt', "Old attachment.\r\n"));

# Attached messages nested 40 deep.
my $deep = storage('__substg1.0_3701000D', properties(24), unicode('0037', 'Level 40'));
for my $level (reverse 1 .. 39) {
  $deep = storage('__substg1.0_3701000D', properties(24), unicode('0037', "Level $level"),
    attachment(0, unicode('3001', 'Level ' . ($level + 1)), $deep));
}
save('perl-deep.msg', properties(32), unicode('0037', 'Level 0'), attachment(0, unicode('3001', 'Level 1'), $deep));

# A damaged directory: the recipient storage names itself as its own first child, a cycle.
save('perl-damaged.msg',
  properties(32), unicode('0037', 'Damaged'),
  recipient(0, 1, unicode('3001', 'Tina')));
{
  open(my $fh, '+<:raw', "$out/perl-damaged.msg") or die;
  my $bytes = do { local $/; <$fh> };
  my ($shift) = unpack('v', substr($bytes, 0x1E, 2));
  my ($dirSector) = unpack('V', substr($bytes, 0x30, 4));
  my $dir = 512 + $dirSector * (1 << $shift);
  my $patched = 0;
  for (my $i = 0; $i * 128 < (1 << $shift); $i++) {
    my $at = $dir + $i * 128;
    my ($len) = unpack('v', substr($bytes, $at + 64, 2));
    next unless $len;
    my $name = Encode::decode('UTF-16LE', substr($bytes, $at, $len - 2));
    if ($name =~ /^__recip_version1\.0_/) {
      substr($bytes, $at + 76, 4) = pack('V', $i);
      $patched = 1;
    }
  }
  die "no recipient storage found\n" unless $patched;
  seek($fh, 0, 0);
  print {$fh} $bytes;
  close($fh);
  print "damaged perl-damaged.msg\n";
}
